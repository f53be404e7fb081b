/*
 * Checks that a label keeps the values it was given and that its content size follows from them.
 * With a box, the size is the box; without one, it comes from the rendered text and changes with
 * the string.
 */
#include "engine/scene/label.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

TEST(Label, KeepsItsLayoutData) {
    GameDriver driver;
    Label* label = Label::create("Robot", "bold", 25, Size(200, 60), TextAlignment::Left);
    label->setColor(255, 0, 0);
    EXPECT_EQ(label->getString(), "Robot");
    EXPECT_EQ(label->getFontName(), "bold");
    EXPECT_EQ(label->getFontSize(), 25);
    EXPECT_EQ(label->getBox(), Size(200, 60));
    EXPECT_EQ(label->getAlignment(), TextAlignment::Left);
    EXPECT_EQ(label->getRed(), 255);
    EXPECT_EQ(label->getGreen(), 0);
    // The box decides here, however little of it the text fills.
    EXPECT_EQ(label->getContentSize(), Size(200, 60));
}

TEST(Label, WithoutABoxItIsAsLargeAsItsText) {
    GameDriver driver;
    Label* shortLabel = Label::create("Hi", "", 20);
    Label* longLabel = Label::create("Hello there, robots", "", 20);
    EXPECT_GT(shortLabel->getContentSize().width, 0);
    EXPECT_GT(longLabel->getContentSize().width, shortLabel->getContentSize().width);
}

TEST(Label, RendersAgainWhenTheTextChanges) {
    GameDriver driver;
    Label* label = Label::create("a", "", 20);
    float before = label->getContentSize().width;
    // No tick runs before the size is read, so the new size must be there at once. The image width
    // is compared too, so a stale picture would show.
    label->setString("a much longer text");
    EXPECT_GT(label->getContentSize().width, before);
    EXPECT_EQ(label->image().width(), static_cast<int>(label->getContentSize().width));
}

} // namespace
