/*
 * Reads the icon groups out of the test executable's own resources and checks the sizes, their
 * order and the colour depth of the images in each.
 */
#include "resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// RT_GROUP_ICON as a single-byte resource type.
const LPCSTR ICON_GROUP_RESOURCE = MAKEINTRESOURCEA(14);

}  // namespace

TEST(IconResources, HoldSixteenColourImagesOfTheRightSizes)
{
    struct IconCase {
        int idIcon;
        std::vector<int> sizes;
    };
    const IconCase cases[] = {{IDI_QUARROW, {32, 16}}, {IDI_SMALL, {16}}, {IDI_ABOUT, {32}}};
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.idIcon);
        HRSRC hResource = FindResourceA(nullptr, MAKEINTRESOURCEA(c.idIcon), ICON_GROUP_RESOURCE);
        ASSERT_NE(hResource, nullptr);
        const BYTE* pGroup = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, hResource)));
        // The group header is three 16-bit words, the last of which, at offset 4, counts the
        // images. Copying it out avoids reading a WORD through a byte pointer.
        WORD nImages;
        std::memcpy(&nImages, pGroup + 4, sizeof nImages);
        std::vector<int> sizes;
        for (WORD i = 0; i < nImages; ++i) {
            // Each 14-byte entry: width, height, colour count, reserved, planes, bits per pixel, ...
            const BYTE* pEntry = pGroup + 6 + 14 * i;
            EXPECT_EQ(pEntry[0], pEntry[1]);
            WORD nBitCount;
            std::memcpy(&nBitCount, pEntry + 6, sizeof nBitCount);
            // Either field may state the depth: 16 colours, or 4 bits per pixel, which also makes
            // 16.
            EXPECT_TRUE(pEntry[2] == 16 || nBitCount == 4) << "image " << i;
            sizes.push_back(pEntry[0]);
        }
        EXPECT_EQ(sizes, c.sizes);
    }
}
