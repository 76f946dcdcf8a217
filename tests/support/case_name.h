#pragma once
// Names parameterised cases after the `name` field of their row.

#include <gtest/gtest.h>

#include <string>

namespace quorvel_test {

struct CaseName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

}  // namespace quorvel_test
