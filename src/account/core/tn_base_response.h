/*
 * Declares the models for account replies and, below them, the tables that tie reply keys to
 * members. A caller names the model type it expects and calls that type's responseWithDic, which
 * hides the base one; nothing is virtual, so the type written at the call decides how the reply is
 * read. The short keys have no fixed meaning across types: "b" is a user name in one table and an
 * order ID in another. A new member stays at its default until a table entry or its
 * responseWithDic fills it.
 */
#pragma once
// Answer models of the account server. Fields hold the reply's values as they stand (a text, or
// a number when the server sends one); an absent key leaves the field null. Only the fields
// marked as booleans or text forms are converted.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/model.h"

// Both values keep the server's JSON type, so code comparing them must expect the number 1 as well
// as the text "1". There is no virtual destructor: keep derived models in the shared_ptr their
// factory returns and do not delete them through a plain base pointer.
struct TNBaseResponse {
    plat::Json code;
    plat::Json mesage;

    // A new empty model; reads nothing.
    static std::shared_ptr<TNBaseResponse> responseWithDic(const plat::Json& dic);
};

// isMustRZ is the one converted field, and it stays false when the reply has no "frz". The reply
// can carry a password in urserPwd, so do not log the model whole.
struct LoginResult : TNBaseResponse {
    plat::Json userName, urserPwd, sign, sinceTime, rz, isCancel, sid, isck;
    bool isMustRZ = false;
    plat::Json rzStatus, lmitTime;
    static std::shared_ptr<LoginResult> responseWithDic(const plat::Json& dic);
};

struct RegisterResult : TNBaseResponse {
    plat::Json userName, userPwd, sign, sinceTime;
    static std::shared_ptr<RegisterResult> responseWithDic(const plat::Json& dic);
};

// Carries the same three verification-related keys as LoginResult ("frz", "nrz", "lmit"), but its
// message arrives under another key.
struct rzResult : TNBaseResponse {
    bool isMustRZ = false;
    plat::Json rzStatus, lmitTime;
    static std::shared_ptr<rzResult> responseWithDic(const plat::Json& dic);
};

// Has no field table. Its responseWithDic reads by path, since the code and message are at the top
// level and the rest is under "data".
struct GetNotice : TNBaseResponse {
    plat::Json content;
    std::string status;  // text form of "data"."status" ("(null)" when absent)
    plat::Json noticeId;
    static std::shared_ptr<GetNotice> responseWithDic(const plat::Json& dic);
};

struct PtbPay : TNBaseResponse {
    plat::Json orderID;
    static std::shared_ptr<PtbPay> responseWithDic(const plat::Json& dic);
};

struct DiscountPayWay : TNBaseResponse {
    plat::Json orderID;
    static std::shared_ptr<DiscountPayWay> responseWithDic(const plat::Json& dic);
};

// The reply's text goes into messge, declared here. The inherited mesage is a different member,
// which the table does not fill.
struct NotifyServer : TNBaseResponse {
    plat::Json messge, url;
    static std::shared_ptr<NotifyServer> responseWithDic(const plat::Json& dic);
};

// Only signStr is filled, so look at it, and not at code, to see whether the reply was usable.
struct AlipayInfo : TNBaseResponse {
    plat::Json signStr;
    static std::shared_ptr<AlipayInfo> responseWithDic(const plat::Json& dic);
};

struct GetMyPtbResult : TNBaseResponse {
    plat::Json ptb;
    static std::shared_ptr<GetMyPtbResult> responseWithDic(const plat::Json& dic);
};

struct GetMyDiscountResult : TNBaseResponse {
    plat::Json discountNum;
    static std::shared_ptr<GetMyDiscountResult> responseWithDic(const plat::Json& dic);
};

// The inherited code stays null, because in this reply "z" holds TEL.
struct HelpQQAndTel : TNBaseResponse {
    plat::Json QQ, TEL, ttbRate, libaoShow;
    static std::shared_ptr<HelpQQAndTel> responseWithDic(const plat::Json& dic);
};

// Serves as both the list and its rows: the outer object uses dataArray, and each element uses the
// order fields.
struct OrderRecords : TNBaseResponse {
    // Nothing when "data" is not a list.
    std::optional<std::vector<std::shared_ptr<OrderRecords>>> dataArray;
    plat::Json orderID, amount, Paytype, creatTime, creatSinceTime;
    static std::shared_ptr<OrderRecords> responseWithDic(const plat::Json& dic);
};

// Also both list and row. On the outer object code and mesage describe the reply; on an element of
// data they hold that row's "z" and "b".
struct PayWay : TNBaseResponse {
    std::vector<std::shared_ptr<PayWay>> data;
    static std::shared_ptr<PayWay> responseWithDic(const plat::Json& dic);
};

struct LoginOut : TNBaseResponse {
    static std::shared_ptr<LoginOut> responseWithDic(const plat::Json& dic);
};

struct QuickPay : TNBaseResponse {
    plat::Json url, orderID;
    static std::shared_ptr<QuickPay> responseWithDic(const plat::Json& dic);
};

// Neither code nor mesage is read for this type, so a failed request shows only as null fields.
struct GameDetail : TNBaseResponse {
    plat::Json iconURL, desc, downLoadURL, gameName;
    static std::shared_ptr<GameDetail> responseWithDic(const plat::Json& dic);
};

struct WeiXinInfo : TNBaseResponse {
    plat::Json appid, noncestr, package, partnerid, prepayid, sign;
    std::string timestamp;  // text form of "timestamp"
    static std::shared_ptr<WeiXinInfo> responseWithDic(const plat::Json& dic);
};

// Field tables: reply key -> member.
constexpr auto platModelFields(std::type_identity<LoginResult>) {
    using T = LoginResult;
    // The type_identity argument selects the table by type without building a model.
    // Argument-dependent lookup finds the overload through T, so a table must stay in the same
    // namespace as its model. A tuple is used because member types differ, here Json and bool.
    return std::make_tuple(plat::field("b", &T::userName), plat::field("c", &T::urserPwd), plat::field("d", &T::sign),
                           plat::field("e", &T::sinceTime), plat::field("rz", &T::rz), plat::field("ic", &T::isCancel),
                           plat::field("sid", &T::sid), plat::field("isck", &T::isck), plat::field("frz", &T::isMustRZ),
                           plat::field("nrz", &T::rzStatus), plat::field("lmit", &T::lmitTime),
                           plat::field("z", &T::code), plat::field("x", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<RegisterResult>) {
    using T = RegisterResult;
    // "d" is the message here, while in the login reply it is the sign.
    return std::make_tuple(plat::field("b", &T::userName), plat::field("c", &T::userPwd), plat::field("z", &T::code),
                           plat::field("d", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<rzResult>) {
    using T = rzResult;
    // The message is under "b" here, and under "x" in the login reply.
    return std::make_tuple(plat::field("frz", &T::isMustRZ), plat::field("nrz", &T::rzStatus),
                           plat::field("lmit", &T::lmitTime), plat::field("z", &T::code), plat::field("b", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<PtbPay>) {
    using T = PtbPay;
    // For example {"z": 1, "b": "A7", "c": "ok"} gives code 1, orderID "A7" and mesage "ok".
    return std::make_tuple(plat::field("b", &T::orderID), plat::field("z", &T::code), plat::field("c", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<DiscountPayWay>) {
    using T = DiscountPayWay;
    return std::make_tuple(plat::field("b", &T::orderID), plat::field("z", &T::code), plat::field("c", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<NotifyServer>) {
    using T = NotifyServer;
    return std::make_tuple(plat::field("b", &T::messge), plat::field("c", &T::url), plat::field("z", &T::code));
}
constexpr auto platModelFields(std::type_identity<AlipayInfo>) {
    // "c" is the string to use here, not a message as in the two payment tables above.
    return std::make_tuple(plat::field("c", &AlipayInfo::signStr));
}
constexpr auto platModelFields(std::type_identity<GetMyPtbResult>) {
    using T = GetMyPtbResult;
    // The amount keeps its JSON type, so 250 and "250" stay different values.
    return std::make_tuple(plat::field("b", &T::ptb), plat::field("z", &T::code), plat::field("c", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<GetMyDiscountResult>) {
    using T = GetMyDiscountResult;
    return std::make_tuple(plat::field("b", &T::discountNum), plat::field("z", &T::code), plat::field("c", &T::mesage));
}
// Read from the object under "data".
constexpr auto platModelFields(std::type_identity<HelpQQAndTel>) {
    using T = HelpQQAndTel;
    // "z" and "b" are contact values here, and the message is under "d".
    return std::make_tuple(plat::field("b", &T::QQ), plat::field("z", &T::TEL), plat::field("c", &T::ttbRate),
                           plat::field("e", &T::libaoShow), plat::field("d", &T::mesage));
}
// One row of "data".
constexpr auto platModelFields(std::type_identity<OrderRecords>) {
    using T = OrderRecords;
    // Short and long keys are mixed: "d" fills creatTime, but creatSinceTime comes from
    // "create_time". "z" is the order ID and not a status code.
    return std::make_tuple(plat::field("z", &T::orderID), plat::field("b", &T::amount),
                           plat::field("paytype", &T::Paytype), plat::field("d", &T::creatTime),
                           plat::field("create_time", &T::creatSinceTime));
}
// One row of "data".
constexpr auto platModelFields(std::type_identity<PayWay>) {
    using T = PayWay;
    return std::make_tuple(plat::field("z", &T::code), plat::field("b", &T::mesage));
}
constexpr auto platModelFields(std::type_identity<LoginOut>) {
    return std::make_tuple(plat::field("z", &LoginOut::code), plat::field("b", &LoginOut::mesage));
}
constexpr auto platModelFields(std::type_identity<QuickPay>) {
    using T = QuickPay;
    // "b" is the address here and the order ID is under "d"; in PtbPay the order ID is under "b".
    return std::make_tuple(plat::field("b", &T::url), plat::field("d", &T::orderID), plat::field("z", &T::code),
                           plat::field("c", &T::mesage));
}
// Read from the object under "data".
constexpr auto platModelFields(std::type_identity<GameDetail>) {
    using T = GameDetail;
    return std::make_tuple(plat::field("z", &T::iconURL), plat::field("b", &T::desc), plat::field("e", &T::downLoadURL),
                           plat::field("f", &T::gameName));
}
// Read from the object under "data".
constexpr auto platModelFields(std::type_identity<WeiXinInfo>) {
    using T = WeiXinInfo;
    // Here the keys match the member names. timestamp is missing on purpose: responseWithDic
    // writes its text form after this table has been applied.
    return std::make_tuple(plat::field("appid", &T::appid), plat::field("noncestr", &T::noncestr),
                           plat::field("package", &T::package), plat::field("partnerid", &T::partnerid),
                           plat::field("prepayid", &T::prepayid), plat::field("sign", &T::sign));
}
