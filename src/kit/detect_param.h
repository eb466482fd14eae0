#pragma once
// Field checks of the role record and the order before a window opens or an order is sent. The
// channel core's checker is the same class given the channel parts' toast.
#include <functional>
#include <string>

#include "kit/role_model.h"

class KXDetectParam {
public:
    using Toast = std::function<void(const std::string&)>;

    // Texts go to the props parts' error toast.
    KXDetectParam();
    explicit KXDetectParam(Toast toast);

    // True when a required role field is blank; the first blank field's text is shown.
    bool kx_detectContainsEmptyString(const KXJSuperRoleModel* role) const;
    bool kx_detectContainsEmptyString(const KXJSuperRoleModel& role) const {
        return kx_detectContainsEmptyString(&role);
    }
    // The record with its defaults applied (power, experience, description, money).
    KXJSuperRoleModel& kx_handleRoleParam(KXJSuperRoleModel& role) const;
    // True when a required order field is blank; the first blank field's text is shown.
    bool kx_detectPayContainsEmptyString(const KXJVeyPayModel* order) const;
    bool kx_detectPayContainsEmptyString(const KXJVeyPayModel& order) const {
        return kx_detectPayContainsEmptyString(&order);
    }
    // The order with a blank remark made "".
    KXJVeyPayModel& kx_handlePayParam(KXJVeyPayModel& order, const KXJSuperRoleModel* roleInfo) const;

private:
    Toast toast_;
};
