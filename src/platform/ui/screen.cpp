/*
 * Turns a device profile document into an InterfaceProfile and answers questions about the screen
 * from the installed one. Reading goes from load through parseJson to fromJson, which starts from
 * the defaults and stops at the first bad member, so a caller gets a whole profile or an error.
 * Installing goes through Application, the friend that can write the Screen's private copy. The
 * free getters read that same copy, so their answers follow the profile in force.
 */
#include "platform/ui/screen.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/ui/application.h"

namespace plat {

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
bool isPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}

namespace {

Error profileError(const std::string& what) { return Error{1, "device profile: " + what}; }

// A missing key counts as success and leaves *out alone, so the caller's default stands. Zero and
// negative numbers are refused.
bool readNumber(const Json& obj, const char* key, double* out, std::string* err) {
    if (!obj.contains(key)) return true;
    const Json& v = obj[key];
    if (!v.is_number() || v.get<double>() <= 0) {
        *err = std::string(key) + " must be a positive number";
        return false;
    }
    *out = v.get<double>();
    return true;
}

// Checks all four entries before it writes, so a bad array leaves *out as it was.
bool readInsets(const Json& v, EdgeInsets* out) {
    if (!v.is_array() || v.size() != 4) return false;
    for (const Json& e : v) {
        if (!e.is_number()) return false;
    }
    *out = {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
    return true;
}

// Takes the enum's number or a name. The range check comes before the cast, so 0 (Unknown) and 5
// are refused, while 3 gives LandscapeRight.
bool parseOrientation(const Json& v, InterfaceOrientation* out) {
    if (v.is_number_integer()) {
        const int n = v.get<int>();
        if (n < 1 || n > 4) return false;
        *out = static_cast<InterfaceOrientation>(n);
        return true;
    }
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if (s == "portrait")
        *out = InterfaceOrientation::Portrait;
    else if (s == "portraitUpsideDown")
        *out = InterfaceOrientation::PortraitUpsideDown;
    else if (s == "landscapeLeft")
        *out = InterfaceOrientation::LandscapeLeft;
    else if (s == "landscapeRight")
        *out = InterfaceOrientation::LandscapeRight;
    else
        return false;
    return true;
}

}  // namespace

Result<InterfaceProfile> InterfaceProfile::fromJson(const Json& document) {
    InterfaceProfile p;
    if (!document.is_object()) return profileError("not an object");
    const Json* screen = findKey(document, "screen");
    // A document without a screen member is valid and gives the default profile.
    if (!screen) return p;
    if (!screen->is_object()) return profileError("\"screen\" is not an object");
    std::string err;
    // Starting from the defaults lets a document give one side only: a width of 800 alone ends as
    // 667 × 800. Swapping the sides does not turn the screen; the orientation is read separately.
    double w = p.portraitSize.width, h = p.portraitSize.height;
    if (!readNumber(*screen, "width", &w, &err) || !readNumber(*screen, "height", &h, &err) ||
        !readNumber(*screen, "scale", &p.scale, &err)) {
        return profileError(err);
    }
    // Sizes are given either way round; the profile keeps them upright.
    p.portraitSize = {std::min(w, h), std::max(w, h)};
    if (const Json* o = findKey(*screen, "orientation")) {
        if (!parseOrientation(*o, &p.orientation)) return profileError("unknown orientation");
    }
    if (const Json* sa = findKey(*screen, "safeArea")) {
        if (!sa->is_object()) return profileError("\"safeArea\" is not an object");
        if (const Json* v = findKey(*sa, "portrait"); v && !readInsets(*v, &p.safeAreaPortrait)) {
            return profileError("safeArea.portrait must be [top, left, bottom, right]");
        }
        if (const Json* v = findKey(*sa, "landscape"); v && !readInsets(*v, &p.safeAreaLandscape)) {
            return profileError("safeArea.landscape must be [top, left, bottom, right]");
        }
    }
    if (const Json* v = findKey(*screen, "systemVersion")) {
        if (!v->is_string() || v->get<std::string>().empty()) return profileError("systemVersion must be a text");
        p.systemVersion = v->get<std::string>();
    }
    return p;
}

// The error codes tell the failures apart: 2 for a file that cannot be opened, 3 for text that
// does not parse, and 1, from fromJson, for wrong content.
Result<InterfaceProfile> InterfaceProfile::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{2, "device profile: cannot read " + path};
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto json = parseJson(text);
    if (!json.ok()) return Error{3, "device profile: " + json.error().message};
    return fromJson(json.value());
}

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

// A 375 × 812 profile gives 812 × 375 in landscape. Unknown counts as upright here and in
// safeAreaInsets.
Rect Screen::bounds() const {
    const Size s = profile_.portraitSize;
    if (isLandscape(profile_.orientation)) return {0, 0, s.height, s.width};
    return {0, 0, s.width, s.height};
}

EdgeInsets Screen::safeAreaInsets() const {
    return isLandscape(profile_.orientation) ? profile_.safeAreaLandscape : profile_.safeAreaPortrait;
}

void setInterfaceProfile(const InterfaceProfile& profile) { Application::shared().setInterfaceProfile(profile); }

const InterfaceProfile& interfaceProfile() { return Screen::main().profile(); }

const std::string& systemVersion() { return Screen::main().profile().systemVersion; }

// atoi stops at the first character that is not a digit, so "14.4" gives 14; a text that does not
// start with a number gives 0.
int systemMajorVersion() { return std::atoi(systemVersion().c_str()); }

}  // namespace plat
