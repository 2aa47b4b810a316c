/*
 * Runs the input checks over tables of cases, with small builders for the dictionaries. Most cases
 * go through the validate calls, while the frame ranges go straight to the segment record.
 * Parameter cases load predicates first, since these choose the record to build. The last test
 * sets the scale of the main screen, because the sprite's frame size is computed from it.
 */
#include <Testery/Diagnostic-3939/ButtonSwitchInputs.h>
#include <UI/Screen.h>
#include <gtest/gtest.h>

namespace {

core::Dictionary range(int64_t start, int64_t finish)
{
    return {{"start", start}, {"finish", finish}};
}

// Fills in just the keys the caller left out, so a case names only the key it is about and a
// deliberately bad value is kept. With no argument the result is a valid segment with two actions
// and frames 0 to 11, which makes twelve frames.
core::Dictionary segment(core::Dictionary extra = {})
{
    core::MutableDictionary d(extra);
    if (!extra.get("location"))
        d.set("location", "side");
    if (!extra.get("numberOfActions"))
        d.set("numberOfActions", int64_t{2});
    if (!extra.get("displayAssetRange"))
        d.set("displayAssetRange", range(0, 11));
    return d.build();
}

// The asset is an argument so that a case can leave out one of its keys while the position stays
// valid.
core::Dictionary buttonDescription(core::Dictionary asset = {{"name", "buttons.png"}, {"frameWidth", 50}, {"frameHeight", 40}})
{
    return {{"position", core::Dictionary{{"x", 10}, {"y", 20}, {"w", 100}, {"h", 80}}}, {"asset", asset}};
}

}

TEST(ButtonSwitchInputs, PredicatesPairTypeAndIdentifier)
{
    struct Case {
        const char* type;
        const char* identifier;
        bool valid;
    };
    // Type and identifier are checked as a pair: "Home" and "Ringer" each pass under their own
    // type and fail under the other. "Dial" fails on the type, "Camera" on the identifier.
    const Case cases[] = {
        {"Button", "Rotack", true}, {"Button", "Side", true},    {"Button", "Home", true},
        {"Switch", "Ringer", true}, {"Switch", "Home", false},   {"Button", "Ringer", false},
        {"Dial", "Side", false},    {"Button", "Camera", false},
    };
    for (const auto& c : cases) {
        // A new object for each case, since a refused type or identifier leaves the previously
        // stored one in place.
        ButtonSwitchInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializePredicates({{"type", c.type}, {"identifier", c.identifier}}), c.valid)
            << c.type << "/" << c.identifier;
    }
    ButtonSwitchInputs missing;
    EXPECT_FALSE(missing.validateAndInitializePredicates({{"type", "Button"}}));
}

TEST(ButtonSwitchInputs, TimeOutsFollowTheListenFirstRule)
{
    struct Case {
        core::Dictionary extra;
        bool valid;
        double listen, noInput;
        bool resetTimer;
    };
    // With 20 and 10 both given, the listen time-out wins, so the no-input value stays 0 and the
    // flag false. A no-input time-out of 0 still sets the flag, which tells it apart from an
    // absent key. The refused values lie just outside their ranges: 0 and 101 for 1 to 100, -1 and
    // 3601 for 0 to 3600.
    const Case cases[] = {
        {{{"listenForInputTimeout", 20}, {"noInputTimeout", 10}}, true, 20, 0, false},
        {{{"noInputTimeout", 10}}, true, 0, 10, true},
        {{}, true, 0, 0, false},
        {{{"noInputTimeout", 0}}, true, 0, 0, true},
        {{{"totalPressEvents", 0}}, false, 0, 0, false},
        {{{"totalPressEvents", 101}}, false, 0, 0, false},
        {{{"totalPressEvents", 100}}, true, 0, 0, false},
        {{{"listenForInputTimeout", 3601}}, false, 0, 0, false},
        {{{"listenForInputTimeout", -1}}, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        core::MutableDictionary parameters(c.extra);
        // Every case gets the required list with one valid segment, so a refusal can come only
        // from the key under test.
        parameters.set("segments", core::Array{segment()});
        ButtonSwitchInputs inputs;
        ASSERT_TRUE(inputs.validateAndInitializePredicates({{"type", "Button"}, {"identifier", "Side"}}));
        EXPECT_EQ(inputs.validateAndInitializeParameters(parameters.build()), c.valid) << c.extra.description();
        // After a refusal the stored record is null, so the getters below must not be reached.
        if (!c.valid)
            continue;
        auto p = inputs.buttonParameters();
        EXPECT_EQ(p->listenForInputTimeout(), c.listen) << c.extra.description();
        EXPECT_EQ(p->noInputTimeout(), c.noInput) << c.extra.description();
        EXPECT_EQ(p->resetTimer(), c.resetTimer) << c.extra.description();
    }
}

TEST(ButtonSwitchInputs, FrameRangesCountBothEnds)
{
    struct Case {
        core::Dictionary segment;
        bool valid;
        DAFrameRange display, transition;
    };
    // The input gives the first and last frame, the record a location and a length of finish -
    // start + 1: 3 to 5 becomes 3 frames from 3. A missing transition range reads as {0, 0}, but
    // an empty dictionary given for it is refused.
    const Case cases[] = {
        {segment({{"displayAssetRange", range(3, 3)}}), true, {3, 1}, {0, 0}},
        {segment({{"displayAssetRange", range(3, 5)}, {"transitionAssetRange", range(0, 2)}}), true, {3, 3}, {0, 3}},
        // One below the start is an empty range; anything lower would be a negative length.
        {segment({{"displayAssetRange", range(3, 2)}}), true, {3, 0}, {0, 0}},
        {segment({{"displayAssetRange", range(4, 2)}}), false, {}, {}},
        {segment({{"displayAssetRange", range(0, 1001)}}), false, {}, {}},
        {segment({{"transitionAssetRange", core::Dictionary{}}}), false, {}, {}},
        {segment({{"numberOfActions", 0}}), false, {}, {}},
        {core::Dictionary{}, false, {}, {}},
    };
    for (const auto& c : cases) {
        auto record = DAButtonSegment::initWithDictionary(c.segment);
        EXPECT_EQ(record != nullptr, c.valid) << c.segment.description();
        if (!record)
            continue;
        EXPECT_EQ(record->range()->displayAssetRange(), c.display) << c.segment.description();
        EXPECT_EQ(record->range()->transitionAssetRange(), c.transition) << c.segment.description();
    }
}

TEST(ButtonSwitchInputs, ListsAreBuiltWholeOrNotAtAll)
{
    ButtonSwitchInputs button;
    ASSERT_TRUE(button.validateAndInitializePredicates({{"type", "Button"}, {"identifier", "Side"}}));
    // An empty list is valid and gives a record without segments.
    EXPECT_TRUE(button.validateAndInitializeParameters({{"segments", core::Array{}}}));
    EXPECT_TRUE(button.buttonParameters()->segments().empty());
    // One bad element refuses the whole list even after a good one, first an empty dictionary and
    // then a string. The failed call also replaces the record held from the success above with
    // null.
    EXPECT_FALSE(button.validateAndInitializeParameters({{"segments", core::Array{segment(), core::Dictionary{}}}}));
    EXPECT_FALSE(button.validateAndInitializeParameters({{"segments", core::Array{segment(), "side"}}}));

    // Returns the verdict with a copy of the shared pointer, so the record outlives the local
    // inputs object.
    auto switchInputs = [](core::Array states, const char* starting = "on") {
        ButtonSwitchInputs inputs;
        EXPECT_TRUE(inputs.validateAndInitializePredicates({{"type", "Switch"}, {"identifier", "Ringer"}}));
        bool valid = inputs.validateAndInitializeParameters({{"startingState", starting}, {"states", states}});
        return std::make_pair(valid, inputs.switchParameters());
    };
    core::Dictionary state{{"displayAssetRange", range(0, 3)}};
    // The same state is valid in the shorter list below, so the refusal of 101 comes from the
    // count alone.
    core::MutableArray many;
    for (int i = 0; i < 101; ++i)
        many.append(state);
    EXPECT_FALSE(switchInputs(many.build()).first);
    // "off" reads as starting state 0, and the two equal states both stay in the list.
    auto [valid, parameters] = switchInputs(core::Array{state, state}, "off");
    ASSERT_TRUE(valid);
    EXPECT_EQ(parameters->startingState(), 0);
    EXPECT_EQ(parameters->states().size(), 2u);
    EXPECT_FALSE(switchInputs(core::Array{state}, "up").first);

    // Another type reads no parameters at all (its predicates failed already).
    ButtonSwitchInputs other;
    // The refused type is not stored, so the parameter step takes neither the button nor the
    // switch branch.
    other.validateAndInitializePredicates({{"type", "Dial"}, {"identifier", "Side"}});
    EXPECT_TRUE(other.validateAndInitializeParameters({}));
}

TEST(ButtonSwitchInputs, TheAssetsFrameIsKeptInPixels)
{
    auto screen = ui::Screen::mainScreen();
    const double scale = screen->scale();
    // At scale 2 the frame of 50 by 40 points becomes 100 by 80 pixels, while the position stays
    // in points.
    screen->setScale(2);
    ButtonSwitchInputs inputs;
    ASSERT_TRUE(inputs.validateAndInitializeSpecifications(buttonDescription()));
    auto spec = inputs.buttonSwitchSpecification();
    EXPECT_EQ(spec->position(), (ui::Rect{10, 20, 100, 80}));
    EXPECT_EQ(spec->asset()->name(), "buttons.png");
    EXPECT_EQ(spec->asset()->width(), 100);
    EXPECT_EQ(spec->asset()->height(), 80);
    // The main screen is shared, so later tests would otherwise compute their sizes with scale 2.
    screen->setScale(scale);

    // Refused in turn are an empty dictionary, an asset without "frameHeight", and an x of 6000
    // where 5000 is the limit.
    EXPECT_FALSE(inputs.validateAndInitializeSpecifications({}));
    EXPECT_FALSE(inputs.validateAndInitializeSpecifications(buttonDescription({{"name", "x"}, {"frameWidth", 50}})));
    EXPECT_FALSE(inputs.validateAndInitializeSpecifications(
        {{"position", core::Dictionary{{"x", 6000}, {"y", 0}, {"w", 1}, {"h", 1}}},
         {"asset", core::Dictionary{{"name", "x"}, {"frameWidth", 1}, {"frameHeight", 1}}}}));
}
