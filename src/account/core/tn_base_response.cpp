/*
 * Turns account-server replies into typed models. Most types pass the whole reply to filled(),
 * which applies the type's field table; a few apply it to the object under "data" instead.
 * Notices, order lists and payment lists pick values by key, because what they need sits at
 * different levels. The result is a new model and not a null pointer, so callers must look at the
 * fields to learn whether the reply held anything.
 */
#include "account/core/tn_base_response.h"

namespace {

// T needs a default constructor and a platModelFields table.
template <class T>
std::shared_ptr<T> filled(const plat::Json& object) {
    auto model = std::make_shared<T>();
    plat::fillModel(*model, object);
    return model;
}

// Copies the value out, so the model does not depend on the reply's lifetime. A missing path and
// an explicit null both give null.
plat::Json valueAt(const plat::Json& root, std::string_view keyPath) {
    const plat::Json* value = plat::findKeyPath(root, keyPath);
    return value != nullptr ? *value : plat::Json();
}

}  // namespace

std::shared_ptr<TNBaseResponse> TNBaseResponse::responseWithDic(const plat::Json&) {
    return std::make_shared<TNBaseResponse>();
}

std::shared_ptr<LoginResult> LoginResult::responseWithDic(const plat::Json& dic) { return filled<LoginResult>(dic); }
std::shared_ptr<RegisterResult> RegisterResult::responseWithDic(const plat::Json& dic) {
    return filled<RegisterResult>(dic);
}
std::shared_ptr<rzResult> rzResult::responseWithDic(const plat::Json& dic) { return filled<rzResult>(dic); }
std::shared_ptr<PtbPay> PtbPay::responseWithDic(const plat::Json& dic) { return filled<PtbPay>(dic); }
std::shared_ptr<DiscountPayWay> DiscountPayWay::responseWithDic(const plat::Json& dic) {
    return filled<DiscountPayWay>(dic);
}
std::shared_ptr<NotifyServer> NotifyServer::responseWithDic(const plat::Json& dic) { return filled<NotifyServer>(dic); }
std::shared_ptr<AlipayInfo> AlipayInfo::responseWithDic(const plat::Json& dic) { return filled<AlipayInfo>(dic); }
std::shared_ptr<GetMyPtbResult> GetMyPtbResult::responseWithDic(const plat::Json& dic) {
    return filled<GetMyPtbResult>(dic);
}
std::shared_ptr<GetMyDiscountResult> GetMyDiscountResult::responseWithDic(const plat::Json& dic) {
    return filled<GetMyDiscountResult>(dic);
}
std::shared_ptr<LoginOut> LoginOut::responseWithDic(const plat::Json& dic) { return filled<LoginOut>(dic); }
std::shared_ptr<QuickPay> QuickPay::responseWithDic(const plat::Json& dic) { return filled<QuickPay>(dic); }

std::shared_ptr<HelpQQAndTel> HelpQQAndTel::responseWithDic(const plat::Json& dic) {
    return filled<HelpQQAndTel>(plat::objectAt(dic, "data"));
}

std::shared_ptr<GameDetail> GameDetail::responseWithDic(const plat::Json& dic) {
    return filled<GameDetail>(plat::objectAt(dic, "data"));
}

std::shared_ptr<WeiXinInfo> WeiXinInfo::responseWithDic(const plat::Json& dic) {
    const plat::Json& data = plat::objectAt(dic, "data");
    auto model = filled<WeiXinInfo>(data);
    // The field table leaves this key out because the member is a text: a number such as 17 is
    // kept as "17".
    model->timestamp = plat::describe(plat::findKey(data, "timestamp"));
    return model;
}

std::shared_ptr<GetNotice> GetNotice::responseWithDic(const plat::Json& dic) {
    auto model = std::make_shared<GetNotice>();
    model->content = valueAt(dic, "data.content");
    // An absent status becomes "(null)", so a test for an empty text does not detect it.
    model->status = plat::describeAt(dic, "data.status");
    model->noticeId = valueAt(dic, "data.id");
    model->code = valueAt(dic, "code");
    model->mesage = valueAt(dic, "msg");
    return model;
}

// The returned object is only a holder: its own order fields stay null and the orders are in
// dataArray.
std::shared_ptr<OrderRecords> OrderRecords::responseWithDic(const plat::Json& dic) {
    auto model = std::make_shared<OrderRecords>();
    const plat::Json* data = plat::findKey(dic, "data");
    if (data != nullptr && data->is_array()) model->dataArray = plat::makeModels<OrderRecords>(*data);
    return model;
}

// The holder's code and message come from "code" and "msg", while each row's come from "z" and "b"
// through the field table. Without "data" the list stays empty.
std::shared_ptr<PayWay> PayWay::responseWithDic(const plat::Json& dic) {
    auto model = std::make_shared<PayWay>();
    model->code = valueAt(dic, "code");
    model->mesage = valueAt(dic, "msg");
    const plat::Json* data = plat::findKey(dic, "data");
    if (data != nullptr) model->data = plat::makeModels<PayWay>(*data);
    return model;
}
