#pragma once
// The plain account transport: form-encoded POST, JSON answer (any of the JSON content types or
// "text/html"), status 200-299 required. The success block receives the parsed reply (nothing for
// an empty body); every failure, including a method this transport does not know, reaches the
// failure block. Blocks run on the main queue. Failures are logged without bodies or queries.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/net/url_error.h"
#include "platform/net/url_session.h"

class DWOHlmNetTool {
public:
    // Both run on the main queue, never inside the caller; the reply is decoded on the session's
    // queue first.
    using Success = std::function<void(std::optional<plat::Json> responseObject)>;
    using Failure = std::function<void(plat::URLError error)>;

    static constexpr int kMethodPost = 0;
    static constexpr int kMethodGet = 1;

    static std::shared_ptr<DWOHlmNetTool> sharedTool();
    static void resetForTesting();

    // Method 0: POST with the parameters as form body; 1: GET with them as query string.
    void requestWithURLString(const std::string& address, const plat::Json& parameters, int method, Success success,
                              Failure failure);
    // POST to the account base address followed by `path`.
    void PostWithURLString(std::string_view path, const plat::Json& parameters, Success success, Failure failure);

    DWOHlmNetTool();

private:
    std::shared_ptr<plat::URLSession> session_;
};

// Parameter setters with a default for an absent value (the product's NSMutableDictionary(HTTP)).
// forField: the empty text; forFKField: null; forTMField: the number 0; forOPField: nothing.
void setObjectForField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key);
void setObjectForFKField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key);
void setObjectForTMField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key);
void setObjectForOPField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key);
