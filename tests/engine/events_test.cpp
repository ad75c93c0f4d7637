// A world's event channel: listeners hear every post at once, in the order they subscribed,
// until they unsubscribe; channels of different event types and of different worlds are apart.

#include "engine/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

// Same layout as Other on purpose for these tests: the channel is chosen by the event's type
// alone, so equal contents must not make the two share listeners.
struct Rang {
  int value = 0;
};
struct Other {
  int value = 0;
};

TEST(Events, ListenersHearEachPostInSubscriptionOrderUntilTheyLeave) {
  engine::World world;
  auto& channel = world.service<engine::Events<Rang>>();
  std::vector<std::string> heard;
  // Only this handle is kept, because only the first listener leaves; the second stays to show
  // that its place and delivery are unaffected.
  const auto first = channel.subscribe(
      [&heard](const Rang& r) { heard.push_back("first " + std::to_string(r.value)); });
  channel.subscribe(
      [&heard](const Rang& r) { heard.push_back("second " + std::to_string(r.value)); });
  EXPECT_TRUE(channel.heard());

  channel.post({1});
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1"})) << "heard within the post";
  channel.unsubscribe(first);
  channel.unsubscribe(first);  // a second time changes nothing
  channel.post({2});
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
}

TEST(Events, AListenerMayPostAndTheNestedEventIsDeliveredInsideItsCall) {
  engine::World world;
  auto& channel = world.service<engine::Events<Rang>>();
  std::vector<int> heard;
  channel.subscribe([&](const Rang& r) {
    heard.push_back(r.value);
    // The check on the value ends the recursion. Post 1 records 1 here, then the nested post 2
    // reaches both listeners (2, 20) before the outer post goes on to the second one (10).
    if (r.value == 1) channel.post({2});
  });
  channel.subscribe([&](const Rang& r) { heard.push_back(10 * r.value); });
  channel.post({1});
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 20, 10}));
}

TEST(Events, ChannelsOfOtherTypesAndOtherWorldsHearNothing) {
  engine::World one;
  engine::World two;
  int heardOne = 0;
  int heardTwo = 0;
  int heardOther = 0;
  one.service<engine::Events<Rang>>().subscribe([&](const Rang&) { ++heardOne; });
  two.service<engine::Events<Rang>>().subscribe([&](const Rang&) { ++heardTwo; });
  one.service<engine::Events<Other>>().subscribe([&](const Other&) { ++heardOther; });
  one.service<engine::Events<Rang>>().post({1});
  EXPECT_EQ(heardOne, 1);
  EXPECT_EQ(heardTwo, 0);
  EXPECT_EQ(heardOther, 0);
  // This channel has no subscriber of its own, although the first world's channel of the same type
  // has one.
  EXPECT_FALSE(two.service<engine::Events<Other>>().heard());
  two.service<engine::Events<Other>>().post({1});  // nobody listens: nothing happens
  EXPECT_EQ(heardOther, 0);
}

#if defined(SF_ASSERTS)
TEST(EventsDeathTest, ListenersAreNotAddedWhileAPostIsDelivered) {
  // The world is built inside the statement because gtest runs it in a child process; the text is
  // matched against what that process writes to stderr.
  EXPECT_DEATH(
      {
        engine::World world;
        auto& channel = world.service<engine::Events<Rang>>();
        channel.subscribe([&](const Rang&) { channel.subscribe([](const Rang&) {}); });
        channel.post({1});
      },
      "listeners are not added while an event is being delivered");
}
#endif

}  // namespace
