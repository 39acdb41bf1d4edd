// The pstricks driver, called directly on a temporary output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/util.h"
#include "driver_fixture.h"
#include "term/pstricks.h"
#include "term/term.h"

namespace {

constexpr int PSTRICKS_ROW = 24;
const std::string SOLID = "\\psset{linewidth=0.35pt,linestyle=solid}";

// The driver keeps the pen position, the line type and an open \psline between calls, so what one
// call writes depends on those before it; start() brings this state to a known point and drops the
// header.
class PstricksTest : public DriverTest {
protected:
    PstricksTest() : DriverTest({{PSTRICKS_ROW, "pstricks"}}) {}
    void start() {
        PSTRICKS_init();
        PSTRICKS_justify_text(0);
        PSTRICKS_text_angle(0);
        PSTRICKS_scale(1.0, 1.0);
        PSTRICKS_graphics();
        PSTRICKS_linetype(0);  // init leaves the axis type
        output();
    }
};

TEST_F(PstricksTest, InitAndPictureFrame) {
    PSTRICKS_init();
    // The full size is 1500 by 900 units, so the factors 2 and 0.5 give 3000 by 450.
    EXPECT_EQ(PSTRICKS_scale(2.0, 0.5), 1);
    PSTRICKS_graphics();
    PSTRICKS_text();
    EXPECT_EQ(output(), "% TRELVIX: LaTeX picture using PSTRICKS macros\n\\psset{unit=0.240900pt}\n"
                        "\\psset{arrowsize=3pt 3.2 1.4 .3}\n"
                        "\\begin{pspicture}(0,0)(3000,450)\n\\tenrm\n\\end{pspicture}\n");
}

TEST_F(PstricksTest, FiftyFirstVectorStartsANewLineAtTheFiftiethPoint) {
    start();
    PSTRICKS_linetype(0);
    PSTRICKS_move(0, 0);
    std::string want = SOLID + "\\psline(0,0)";
    // A \psline takes 50 vectors. The next one closes it and opens another, which repeats the
    // style and the fiftieth point so that the curve has no gap.
    for (unsigned i = 1; i <= 51; i++) {
        PSTRICKS_vector(i, 2 * i);
        if (i == 51) want += "\n" + SOLID + "\\psline(50,100)";
        want += "(" + std::to_string(i) + "," + std::to_string(2 * i) + ")";
    }
    PSTRICKS_move(9, 9);
    EXPECT_EQ(output(), want + "\n");
}

TEST_F(PstricksTest, LineTypesWrapOntoSixStyles) {
    start();
    // The style is written at the start of a \psline and not by the call that sets it. Type 4 has
    // the solid style of type 0 again.
    struct {
        int type;
        const char *style;
    } cases[] = {
        {-1, "\\psset{linewidth=0.3pt,linestyle=dotted,dotsep=1pt}"},
        {3, "\\psset{linewidth=0.35pt,linestyle=dashed,dash=10pt 3pt}"},
        {4, "\\psset{linewidth=0.35pt,linestyle=solid}"},
        {6, "\\psset{linewidth=0.35pt,linestyle=dotted,dotsep=3pt}"},
    };
    for (const auto &c : cases) {
        PSTRICKS_linetype(c.type);
        PSTRICKS_move(1, 2);
        PSTRICKS_vector(3, 4);
        // Setting the line type again, even to the same value, ends the open \psline, and that
        // gives the newline.
        PSTRICKS_linetype(c.type);
        EXPECT_EQ(output(), std::string(c.style) + "\\psline(1,2)(3,4)\n") << c.type;
    }
}

TEST_F(PstricksTest, PointsArrowsAndTexts) {
    start();
    PSTRICKS_point(3, 4, -1);
    EXPECT_EQ(output(), "\\qdisk(3,4){0.250000pt}\n");
    PSTRICKS_point(3, 4, 12);
    EXPECT_EQ(output(), "\\psset{dotstyle=square, dotangle=45}\\psdots(3,4)\n");
    PSTRICKS_point(3, 4, 5);
    // Each symbol sets its angle: after the diamond's 45 degrees the pentagon stands upright.
    EXPECT_EQ(output(), "\\psset{dotstyle=pentagon, dotangle=0}\\psdots(3,4)\n");
    PSTRICKS_point(3, 4, 1);
    EXPECT_EQ(output(), "\\psset{dotstyle=+, dotangle=0}\\psdots(3,4)\n");
    PSTRICKS_arrow(1, 2, 3, 4, 1);
    PSTRICKS_arrow(1, 2, 3, 4, 0);
    EXPECT_EQ(output(),
              "\\psline[linestyle=solid]{->}(1,2)(3,4)\n\\psline[linestyle=solid](1,2)(3,4)\n");
    // The middle entry is empty because \rput centres its text when no reference point is given. A
    // turned text adds {L} after the reference.
    const char *refs[] = {"[l]", "", "[r]"};
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(PSTRICKS_justify_text(j), 1);
        PSTRICKS_text_angle(0);
        PSTRICKS_put_text(5, 6, "a_b}");
        EXPECT_EQ(output(), std::string("\\rput") + refs[j] + "(5,6){a\\_b\\}}\n");
        EXPECT_EQ(PSTRICKS_text_angle(1), 1);
        PSTRICKS_put_text(5, 6, "v");
        EXPECT_EQ(output(), std::string("\\rput") + refs[j] + "{L}(5,6){v}\n");
    }
}

TEST_F(PstricksTest, VectorAfterAnArrowBeginsANewLine) {
    start();
    PSTRICKS_move(0, 0);
    PSTRICKS_vector(1, 1);
    // The arrow ends the open line and leaves the pen at its own tip, 2,2. The next vector
    // therefore has to open a new \psline from there, with the style written again.
    PSTRICKS_arrow(1, 1, 2, 2, 1);
    PSTRICKS_vector(3, 3);
    PSTRICKS_text();
    EXPECT_EQ(output(), SOLID + "\\psline(0,0)(1,1)\\psline[linestyle=solid]{->}(1,1)(2,2)\n" +
                            SOLID + "\\psline(2,2)(3,3)\n\\end{pspicture}\n");
}

}  // namespace
