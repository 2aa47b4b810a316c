// Diagnostics/Shared/Components/testing/DAComponentManagerFixture.h
#pragma once
#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/Shared/Components/DAComponentManager.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

// A component manager on watch-regular, in a watch root of its own.
class ComponentManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(DAProbeFixture::loadProfile("watch-regular.json"), nullptr);
        manager = DAComponentManager::create();
    }

    core::TemporaryWatchRoot root;
    DAProbeFixture watch;
    std::shared_ptr<DAComponentManager> manager;
};
