#pragma once
// The product's class name of a view, controller or recognizer, read by logs, the screen registry
// and the test driver: `PLAT_CLASS_NAME("KXJHPrivilegeCell")` inside the class.
#include <string>

#define PLAT_CLASS_NAME(name) \
    std::string className() const override { return name; }
