// The UI's draw order: as few draw calls as the overlaps allow, and never a picture drawn
// under one that came before it where the two overlap.
#include <gtest/gtest.h>

#include <random>

#include "platform/glrender/UiDrawOrder.h"

namespace fp {
namespace {

UiElementBox box(uint64_t look, float x, float y, float w = 10, float h = 10) { return {look, {x, y}, {x + w, y + h}}; }

// Every pair that overlaps keeps its order (same look: within one call, in index order).
void expectOverlapsKeepTheirOrder(const std::vector<UiElementBox>& elements, const std::vector<size_t>& order) {
    std::vector<size_t> position(elements.size());
    for (size_t k = 0; k < order.size(); ++k) position[order[k]] = k;
    for (size_t i = 0; i < elements.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const auto &a = elements[i], &b = elements[j];
            bool overlap = a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
            if (overlap) {
                EXPECT_LT(position[j], position[i]) << j << " must stay under " << i;
            }
        }
}

TEST(UiDrawOrder, ButtonsWithLabelsDrawInTwoCalls) {
    std::vector<UiElementBox> elements;
    for (int i = 0; i < 48; ++i) {
        float x = 80.0f * static_cast<float>(i % 12), y = 100.0f * static_cast<float>(i / 12);
        elements.push_back(box(1, x, y, 70, 70));         // the button picture
        elements.push_back(box(2, x + 10, y + 20, 50, 30));  // its label, from the font atlas
    }
    auto order = planUiDrawOrder(elements);
    EXPECT_EQ(countUiDrawCalls(elements, order), 2u);
    expectOverlapsKeepTheirOrder(elements, order);
}

TEST(UiDrawOrder, StackedPicturesOfAlternatingLooksKeepEveryLayer) {
    std::vector<UiElementBox> elements = {box(1, 0, 0), box(2, 2, 2), box(1, 4, 4), box(2, 6, 6)};
    auto order = planUiDrawOrder(elements);
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(countUiDrawCalls(elements, order), 4u);
}

TEST(UiDrawOrder, APictureThatOverlapsOnlyItsOwnLookJoinsItsCall) {
    // A panel, a label elsewhere, then a second panel picture over the first.
    std::vector<UiElementBox> elements = {box(1, 0, 0), box(2, 50, 50), box(1, 5, 5)};
    auto order = planUiDrawOrder(elements);
    EXPECT_EQ(order, (std::vector<size_t>{0, 2, 1}));
    EXPECT_EQ(countUiDrawCalls(elements, order), 2u);
}

TEST(UiDrawOrder, TouchingEdgesAreNotOverlaps) {
    std::vector<UiElementBox> elements = {box(1, 0, 0), box(2, 10, 0), box(1, 20, 0)};
    EXPECT_EQ(countUiDrawCalls(elements, planUiDrawOrder(elements)), 2u);
}

TEST(UiDrawOrder, RandomLayoutsNeverDrawAnOverlappedPictureOnTop) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0, 300), size(5, 80);
    std::uniform_int_distribution<int> look(1, 4);
    for (int round = 0; round < 20; ++round) {
        std::vector<UiElementBox> elements;
        for (int i = 0; i < 120; ++i)
            elements.push_back(box(static_cast<uint64_t>(look(random)), at(random), at(random), size(random), size(random)));
        auto order = planUiDrawOrder(elements);
        ASSERT_EQ(order.size(), elements.size());
        expectOverlapsKeepTheirOrder(elements, order);
        EXPECT_LE(countUiDrawCalls(elements, order), elements.size());
    }
}

}  // namespace
}  // namespace fp
