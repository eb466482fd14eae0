#pragma once
// The role record, the channel order and their field checks: the same records and checker the
// props service uses, with the channel parts' names.
#include "kit/detect_param.h"
#include "kit/role_model.h"

using SKXDetectParam = KXDetectParam;
