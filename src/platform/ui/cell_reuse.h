#pragma once
// Index paths and the reuse pool shared by table and collection views.
//
// Reuse keeps identity: a cell that showed an index path is remembered for it, so dequeuing for that
// index path after a reload gives back the very same cell (pages keep state in their cells because
// of this); otherwise a free cell no other index path remembers, else any free cell, else a new one.
#include <algorithm>
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/log.h"

namespace plat {

struct IndexPath {
    long section = 0;
    long row = 0;  // `item` for collection views
    long item() const { return row; }
    static IndexPath forRow(long row, long section) { return {section, row}; }
    static IndexPath forItem(long item, long section) { return {section, item}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

template <typename Cell>
class CellReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>(const std::string& reuseIdentifier)>;

    // A cell handed out: `reused` when it came from the pool (the owner resets its state).
    struct Dequeued {
        std::shared_ptr<Cell> cell;
        bool reused = false;
    };

    void registerFactory(Factory factory, const std::string& reuseIdentifier) {
        factories_[reuseIdentifier] = std::move(factory);
    }

    Dequeued dequeue(const std::string& reuseIdentifier, const IndexPath& indexPath) {
        auto& pool = pool_[reuseIdentifier];
        std::shared_ptr<Cell> cell;
        if (auto it = previous_.find(indexPath);
            it != previous_.end() && it->second->reuseIdentifier() == reuseIdentifier) {
            cell = it->second;
        } else {
            auto remembered = [this](const std::shared_ptr<Cell>& c) {
                return std::any_of(previous_.begin(), previous_.end(), [&](auto& e) { return e.second == c; });
            };
            auto free = std::find_if(pool.begin(), pool.end(), [&](auto& c) { return !remembered(c); });
            if (free == pool.end() && !pool.empty()) free = pool.begin();
            if (free != pool.end()) cell = *free;
        }
        if (cell) return {take(pool, cell), true};
        auto made = make(reuseIdentifier);
        if (!made) logError("ui", "no cell class is registered for reuse identifier " + reuseIdentifier);
        return {made, false};
    }

    // Without an index path: the last free cell, else a new one (nullptr when none is registered).
    Dequeued dequeue(const std::string& reuseIdentifier) {
        auto& pool = pool_[reuseIdentifier];
        if (!pool.empty()) return {take(pool, pool.back()), true};
        return {make(reuseIdentifier), false};
    }

    // A cell leaves the screen: it goes to the pool and is remembered for its index path.
    void retire(const IndexPath& indexPath, std::shared_ptr<Cell> cell) {
        if (!cell) return;
        cell->removeFromSuperview();
        previous_[indexPath] = cell;
        auto& pool = pool_[cell->reuseIdentifier()];
        if (std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
    }

private:
    std::shared_ptr<Cell> take(std::vector<std::shared_ptr<Cell>>& pool, std::shared_ptr<Cell> cell) {
        pool.erase(std::remove(pool.begin(), pool.end(), cell), pool.end());
        std::erase_if(previous_, [&](auto& e) { return e.second == cell; });
        return cell;
    }

    std::shared_ptr<Cell> make(const std::string& reuseIdentifier) {
        auto f = factories_.find(reuseIdentifier);
        if (f == factories_.end()) return nullptr;
        auto cell = f->second(reuseIdentifier);
        if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(reuseIdentifier);
        return cell;
    }

    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
    // Cells that last showed an index path, kept for identity across reloads.
    std::map<IndexPath, std::shared_ptr<Cell>> previous_;
};

}  // namespace plat
