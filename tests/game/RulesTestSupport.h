#pragma once
// The rule tests' fixture: the small catalogue and data of data/rules (or the game's own data),
// loaded as start-up loads them, and a log capture. Everything is undone afterwards.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/PartRules.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

class RulesDataTest : public ::testing::Test {
protected:
    explicit RulesDataTest(const std::string& prefix = TestSourcePath("/data/rules"))
    {
        CreateResourceManager(prefix.c_str());
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot((prefix + "/Data").c_str());
    }
    ~RulesDataTest() override
    {
        ResetRefundRatios();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearStringTable();
    }

    // A node of the data root (the test may change it).
    static DataNode* Node(const char* path) { return GetDataRoot()->Find(path); }

    LogCapture log;
};
