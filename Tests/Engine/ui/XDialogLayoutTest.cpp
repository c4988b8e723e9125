/*
 * Checks the text reader for dialog layouts from both sides. A good text must fill in a template's
 * title, size, origin and controls, and a bad one must be refused with an error that names the
 * line. A refused text must also leave the caller's template as it was, so each bad case starts
 * from a template with a title to lose.
 */
#include "Engine/ui/XDialogLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DialogLayout, ReadsTitleSizeOriginAndEveryKindOfControl)
{
    // The text mixes a comment, an empty line, CR LF line ends and a last line with no line end.
    // The title has two blanks inside and one after it: the inner pair stays, the outer one goes.
    const std::string text = "# a comment\r\n"
                             "title  Biorhythm  Sliders \r\n"
                             "\r\n"
                             "size 300 208\r\n"
                             "origin -8 340\r\n"
                             "static 300 8 9 78 25 Two words\r\n"
                             "scrollbar 100 80 8 250 24\r\n"
                             "defbutton 1 10 180 80 200 OK\r\n"
                             "button 2 90 180 160 200 Cancel\r\n"
                             "checkbox 5 10 150 190 165 Again\r\n"
                             "icon 6 200 150 232 182 question";
    XDialogTemplate layout;
    // The text carries no id, so the caller's own value must come through the parse.
    layout.id = 111;
    std::string error;
    ASSERT_TRUE(ParseDialogLayout(text, layout, error)) << error;
    EXPECT_EQ(layout.id, 111);
    EXPECT_EQ(layout.title, "Biorhythm  Sliders");
    EXPECT_EQ(layout.width, 300);
    EXPECT_EQ(layout.height, 208);
    EXPECT_EQ(layout.origin, XPoint(-8, 340));
    ASSERT_EQ(layout.controls.size(), 6u);
    const XControlTemplate& label = layout.controls[0];
    EXPECT_EQ(label.id, 300);
    EXPECT_EQ(label.kind, XControlKind::kStatic);
    EXPECT_EQ(label.rect, XRect(8, 9, 78, 25));
    EXPECT_EQ(label.caption, "Two words");
    EXPECT_EQ(layout.controls[1].kind, XControlKind::kScrollBar);
    EXPECT_EQ(layout.controls[1].caption, "");
    EXPECT_TRUE(layout.controls[2].isDefault);
    EXPECT_EQ(layout.controls[3].kind, XControlKind::kButton);
    EXPECT_FALSE(layout.controls[3].isDefault);
    EXPECT_EQ(layout.controls[4].kind, XControlKind::kCheckBox);
    EXPECT_EQ(layout.controls[5].kind, XControlKind::kIcon);
}

TEST(DialogLayout, RefusesWhatIsOutOfBoundsNamingTheLineAndKeepsTheOldLayout)
{
    std::string manyControls = "size 10 10\n";
    for (int i = 0; i < 257; ++i) manyControls += "static 1 0 0 1 1\n";
    // A control's left must not lie beyond its right, nor its top beyond its bottom, so 9 0 5 5
    // and 0 9 5 5 both fail.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"title x", "line 1: no size"},
        {"size 0 10", "line 1: bad size"},
        {"size 10 5000", "line 1: bad size"},
        {"size 10", "line 1: bad size"},
        {"size 10 10\norigin 1", "line 2: bad origin"},
        {"size 10 10\nslider 1 0 0 5 5", "line 2: unknown keyword"},
        {"size 10 10\nstatic 1 0 0 5", "line 2: bad control"},
        {"size 10 10\nstatic 1 9 0 5 5", "line 2: bad control"},
        {"size 10 10\nstatic 1 0 9 5 5", "line 2: bad control"},
        {"size 10 10\nstatic 1x 0 0 5 5", "line 2: bad control"},
        {"size 10 10\nstatic 99999999999 0 0 5 5", "line 2: bad control"},
        {"size 10 10\nstatic 1 0 0 40000 5", "line 2: bad control"},
        {"size 10 10\nstatic 1 0 0 5 5 " + std::string(256, 'x'), "line 2: text too long"},
        {"title " + std::string(256, 'x') + "\nsize 10 10", "line 1: title too long"},
        {manyControls, "line 258: too many controls"},
    };
    for (const auto& c : cases) {
        XDialogTemplate layout;
        layout.title = "kept";
        std::string error;
        EXPECT_FALSE(ParseDialogLayout(c.text, layout, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(layout.title, "kept");
    }
    XDialogTemplate none;
    EXPECT_FALSE(LoadDialogLayout(nullptr, 111, none));
}

} // namespace
