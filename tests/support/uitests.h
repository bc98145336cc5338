#pragma once

// Each window test program (tst_mainwindow, tst_resultswindow, tst_browse, ...) is
// its test classes' source files plus uitestmain.cpp, which runs every class that
// registered itself with SH_UI_TEST(Class).

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

using UiTestFactory = std::function<QObject*()>;

/** The registered classes, in registration order: name and a maker. */
inline std::vector<std::pair<const char*, UiTestFactory>>& UiTestClasses()
{
    static std::vector<std::pair<const char*, UiTestFactory>> classes;
    return classes;
}

#define SH_UI_TEST(Class)                                                                          \
    static const bool Class##_registered = [] {                                                    \
        UiTestClasses().emplace_back(#Class, [] { return static_cast<QObject*>(new Class); });     \
        return true;                                                                               \
    }();
