// What the run tests share: a folder of the test's own, and no stored settings of the plug-in
// left behind. The runs themselves go through support/host_process.
#pragma once
#include <gtest/gtest.h>

#include "host/stored_settings.h"
#include "support/host_process.h"
#include "support/test_files.h"

namespace testbed {

// The test's own leftovers go too: the host itself starts each run from no stored settings.
class PlayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        DeleteKeptSettings();
    }
    void TearDown() override {
        DeleteSettingsKey();
        DeleteKeptSettings();
    }
    TempFolder temp;
};

}  // namespace testbed
