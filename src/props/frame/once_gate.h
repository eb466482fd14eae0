#pragma once
// One request per tap. A buy or claim button asks its gate for a ticket before it sends; while a
// ticket of the same key is out, the tap sends nothing. The ticket travels in the request's blocks
// and opens its key again when the request ends: `end()` from the answer or the failure, or, should
// the request drop both blocks without calling one, when the last copy of the ticket goes.
//
// A gate belongs to the page or window that sends (never the process), so a closed window's
// pending order cannot block the next one. Keys and the gate are the main queue's; a ticket may
// end or go on any queue.
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

class KXJHOnceGate;

class KXJHOnceTicket {
public:
    KXJHOnceTicket(std::weak_ptr<KXJHOnceGate> gate, std::string key);
    ~KXJHOnceTicket();
    KXJHOnceTicket(const KXJHOnceTicket&) = delete;
    KXJHOnceTicket& operator=(const KXJHOnceTicket&) = delete;

    // Opens the key again (on the main queue: at once when called there, as the answer's own
    // block does once it has told the player); only the first call counts.
    void end();

private:
    void finish(bool behindQueued);

    std::weak_ptr<KXJHOnceGate> gate_;
    std::string key_;
    std::atomic<bool> ended_{false};
};

class KXJHOnceGate : public std::enable_shared_from_this<KXJHOnceGate> {
public:
    static std::shared_ptr<KXJHOnceGate> create();

    // A ticket for `key`, or null while a request of that key is pending.
    std::shared_ptr<KXJHOnceTicket> begin(const std::string& key = std::string());
    bool isPending(const std::string& key = std::string()) const;
    bool isIdle() const { return pending_.empty(); }
    // Runs on the main queue each time a key opens again.
    void setOpenedBlock(std::function<void(const std::string& key)> block) { opened_ = std::move(block); }

private:
    friend class KXJHOnceTicket;
    KXJHOnceGate() = default;
    void open(const std::string& key);

    std::set<std::string> pending_;
    std::function<void(const std::string&)> opened_;
};
