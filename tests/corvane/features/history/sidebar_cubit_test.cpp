/*
 * Tests that the sidebar cubit starts expanded, saves its flag under "SidebarCubit" in the
 * fixture's storage, and restores it in a new instance; a missing, null or non-boolean flag
 * restores the expanded state.
 */
#include <gtest/gtest.h>

#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "tests/corvane/features/history/history_fixture.h"

using namespace corvane;
using foundation::Json;

TEST(SidebarCubit, UnfoldedAtFirstAndFoldedAfterARestart) {
  history_test::HistoryFixture f;
  {
    SidebarCubit sidebar;
    EXPECT_TRUE(sidebar.state());
    sidebar.toggle();
    // Settling before the scope ends lets the write reach storage.
    f.settle();
  }
  EXPECT_EQ(f.storage->read("SidebarCubit"), (Json{{"isExpanded", false}}));
  SidebarCubit restarted;
  EXPECT_FALSE(restarted.state());
}

TEST(SidebarCubit, MissingFlagRestoresUnfolded) {
  for (const Json& stored :
       {Json::object(), Json{{"isExpanded", nullptr}}, Json{{"isExpanded", "no"}}}) {
    // A fresh fixture per case keeps one stored value from leaking into the next.
    history_test::HistoryFixture f;
    foundation::runUntilDone(f.storage->write("SidebarCubit", stored));
    SidebarCubit sidebar;
    EXPECT_TRUE(sidebar.state()) << stored.dump();
  }
}
