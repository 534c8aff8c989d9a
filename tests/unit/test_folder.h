#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

// A folder of the running test's own under the temporary folder, empty and not yet made. The
// process id keeps apart the runs of one test at the same time (other builds, other trees).
inline std::filesystem::path freshTestFolder() {
    const auto *test = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                         ("zib-" + std::string(test->test_suite_name()) + "-" +
                                          test->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}
