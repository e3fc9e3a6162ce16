// The drawn band of the displayed curve: 568 vertex pairs 2.3 units either
// side of the sampled curve.
#include "source/editor/curveview.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Sample i of the band in panel units (y up): the curve point between the two
// vertices and the offset of the side-0 vertex from it.
struct sample
{
    double x, y, dx, dy;
};

sample at (const curveview& view, int i)
{
    // Each sample takes six floats: x, y and side for two vertices, with side 0 first and side 1
    // second.
    const auto* v = &view.visvertices[static_cast<size_t> (6 * i)];
    EXPECT_EQ (v[2], 0.0f);
    EXPECT_EQ (v[5], 1.0f);
    // Vertices are stored as fractions of the 368 by 334 panel. Half the sum of a pair is the
    // curve point, half the difference the offset to one edge.
    const double x0 = v[0] * 368.0, y0 = v[1] * 334.0, x1 = v[3] * 368.0, y1 = v[4] * 334.0;
    return { 0.5 * (x0 + x1), 0.5 * (y0 + y1), 0.5 * (x0 - x1), 0.5 * (y0 - y1) };
}

std::vector<point> curvepoints (std::initializer_list<std::array<float, 2>> xy)
{
    std::vector<point> result;
    for (const auto& p : xy)
        result.push_back ({ p[0], p[1], 0.5f, true });
    return result;
}
} // namespace

TEST (curveview, DiagonalGivesABandOfParallelEdges)
{
    curveview view;
    view.calcvis (curvepoints ({ { 0, 0 }, { 1, 1 } }));
    // Along the curve: 0.5 units right per sample, 200/567 up.
    const double along[2] = { 0.5, 200.0 / 567.0 };
    const double norm = std::hypot (along[0], along[1]);
    // The first and last samples are left out, as they have a neighbour on one side only.
    for (int i = 1; i < curveview::samples - 1; ++i)
    {
        const auto s = at (view, i);
        EXPECT_NEAR (s.x, 12.0 + 0.5 * i, 1e-3) << i;
        EXPECT_NEAR (s.y, 74.0 + 200.0 * i / 567.0, 1e-3) << i;
        EXPECT_NEAR (std::hypot (s.dx, s.dy), 2.3, 1e-3) << i;
        // A dot product of 0 means that the offset is perpendicular to the curve.
        EXPECT_NEAR ((s.dx * along[0] + s.dy * along[1]) / norm, 0.0, 1e-3) << "edge not parallel at " << i;
    }
}

TEST (curveview, SamplesBesideAVerticalStepTakeTheSteepNormal)
{
    curveview view;
    view.calcvis (curvepoints ({ { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 1, 1 } }));
    // Finds the step by its jump of more than half the curve's height of 200 units, so the test
    // need not know which sample it falls on.
    int step = -1;
    for (int i = 0; i + 1 < curveview::samples && step < 0; ++i)
        if (at (view, i + 1).y - at (view, i).y > 100.0)
            step = i;
    ASSERT_GT (step, 0);
    for (int i : { step, step + 1 })
    {
        const auto s = at (view, i);
        EXPECT_NEAR (std::abs (s.dx), 2.3, 1e-3) << "sample " << i << " beside the step";
        EXPECT_NEAR (s.dy, 0.0, 0.01) << "sample " << i << " beside the step";
    }
    // One sample earlier the offset is vertical again: the steep normal must not spread.
    const auto flat = at (view, step - 1);
    EXPECT_NEAR (flat.dx, 0.0, 1e-6);
    EXPECT_NEAR (std::abs (flat.dy), 2.3, 1e-6);
}

TEST (curveview, DisabledPointsLeaveTheBand)
{
    curveview view;
    auto points = curvepoints ({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    points[1].enabled = false;
    view.calcvis (points);
    // Without its peak the curve runs flat from (0, 0) to (1, 0), and value 0 lies at y = 74.
    for (int i = 0; i < curveview::samples; ++i)
        ASSERT_NEAR (at (view, i).y, 74.0, 1e-3) << i;
}

TEST (curveview, AnEmptySlotLeavesTheStrip)
{
    controls panel;
    panel.curves[0] = curvepoints ({ { 0, 0 }, { 1, 1 } });
    panel.curves[5] = curvepoints ({ { 0, 0.5f }, { 1, 0.5f } });
    curveview view;
    view.calcvis (panel);
    // A copy, so that the comparison below shows whether the call with an empty slot touched the
    // vertices.
    const auto diagonal = view.visvertices;

    panel.curveslots[2] = 0;
    panel.selectedslot = 2;
    view.calcvis (panel);
    EXPECT_EQ (view.visvertices, diagonal);

    panel.selectedslot = 3; // the pan curve
    view.calcvis (panel);
    // Value 0.5 gives 74 + 100 = 174, so the strip is rebuilt once a filled slot is selected.
    EXPECT_NEAR (at (view, 100).y, 174.0, 1e-3);
}
