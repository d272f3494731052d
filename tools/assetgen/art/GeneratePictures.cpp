/*
 * Draws the pictures in parallel into memory, then writes them as PNG files one after another and
 * records the written ones in the manifest's "pictures" section. The vectors of pictures and drawn
 * pixels share one index, which also picks a picture's cell on the preview sheet. The palette
 * loaded at the start colours the pictures, the park models and the previews alike. A failure
 * lowers the returned result but does not stop the later steps, and previews are made last, only
 * when a preview folder is given.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Generators.h"
#include "art/Output.h"
#include "art/Palette.h"
#include "art/ParkModels.h"
#include "art/Pictures.h"
#include "art/PngWrite.h"
#include "art/Text.h"

namespace assetgen {

namespace {

// One result slot per picture, filled by a drawing job. The flag stays false until the pixels are
// there, so the preview sheet can pass over an empty slot.
struct Drawn {
    std::vector<uint8_t> rgba;
    bool ok = false;
};

// Joins the lists in a fixed order: interface, title, effects. That order sets the index used for
// the result slots and the sheet's cells, so a picture added early in a list moves the later ones
// along.
std::vector<Picture> allPictures() {
    std::vector<Picture> list = interfacePictures();
    for (auto* more : {titlePictures, effectPictures}) {
        std::vector<Picture> part = more();
        list.insert(list.end(), part.begin(), part.end());
    }
    return list;
}

// A border of four zeros is left out of the entry. The layout's keys are copied in last, at the
// top level, so a layout key named "path" or "width" would replace the value set before it.
nlohmann::json manifestEntry(const Picture& p) {
    nlohmann::json entry = {{"path", p.path}, {"width", p.width}, {"height", p.height}};
    if (p.border != std::array<int, 4>{0, 0, 0, 0}) entry["border"] = p.border;
    for (auto it = p.layout.begin(); it != p.layout.end(); ++it) entry[it.key()] = it.value();
    return entry;
}

// Copies `src` (w x h RGBA) into the sheet, shrunk to fit a cell, over a checkerboard that shows
// the transparent parts.
void placeOnSheet(std::vector<uint8_t>& sheet, int sheetW, int cellX, int cellY, int cell, const std::vector<uint8_t>& src,
                  int w, int h) {
    // Leaves a margin of 4 pixels on each side and never enlarges. A 512 x 256 picture in a 176
    // cell gets 168 / 512 = 0.328, so it is drawn 168 x 84, offset by 4 and 46 pixels.
    float scale = std::min(1.0f, static_cast<float>(cell - 8) / static_cast<float>(std::max(w, h)));
    // A very long, thin picture could shrink to zero pixels one way; at least one is kept.
    int dw = std::max(1, static_cast<int>(static_cast<float>(w) * scale));
    int dh = std::max(1, static_cast<int>(static_cast<float>(h) * scale));
    int ox = cellX + (cell - dw) / 2, oy = cellY + (cell - dh) / 2;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Takes the nearest source pixel without averaging. Dividing by a rounded scale can
            // land just past the last column or row, so the index is held inside the picture.
            int sx = std::min(w - 1, static_cast<int>(static_cast<float>(x) / scale));
            int sy = std::min(h - 1, static_cast<int>(static_cast<float>(y) / scale));
            const uint8_t* s = &src[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4];
            uint8_t* d = &sheet[(static_cast<size_t>(oy + y) * static_cast<size_t>(sheetW) + static_cast<size_t>(ox + x)) * 4];
            float a = static_cast<float>(s[3]) / 255.0f;
            // The 8-pixel squares are counted from the picture's own corner, so the pattern starts
            // alike in the different cells.
            uint8_t check = ((x / 8 + y / 8) % 2) ? 200 : 235;
            // Mixes by alpha over the square's grey: black at alpha 128 over 235 gives 235 * (1 -
            // 0.502), about 117.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(std::lround(static_cast<float>(s[c]) * a + static_cast<float>(check) * (1 - a)));
            d[3] = 255;
        }
}

// Needs the two vectors in the same order and of the same length. Both files are tried even if the
// first cannot be written.
bool writePreviews(const Context& ctx, const std::vector<Picture>& pictures, const std::vector<Drawn>& drawn,
                   const Palette& palette) {
    constexpr int kCell = 176, kColumns = 8;
    // Rounds up to whole rows: 17 pictures give (17 + 7) / 8 = 3 rows.
    const int rows = static_cast<int>((pictures.size() + kColumns - 1) / kColumns);
    // At least one row, so that an empty list still gives a sheet with a size.
    const int sheetW = kCell * kColumns, sheetH = kCell * std::max(rows, 1);
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetW) * static_cast<size_t>(sheetH) * 4, 255);
    // A picture that was not drawn leaves its cell white, and the others keep their places.
    for (size_t i = 0; i < pictures.size(); ++i)
        if (drawn[i].ok)
            placeOnSheet(sheet, sheetW, static_cast<int>(i % kColumns) * kCell, static_cast<int>(i / kColumns) * kCell, kCell,
                         drawn[i].rgba, pictures[i].width, pictures[i].height);
    bool ok = writePng(ctx.previewDir + "/Pictures.png", sheetW, sheetH, 4, sheet.data());

    // The title's head with its jaw shut and wide open, as the title scene swings it.
    raster::Canvas title(2 * TitleLayout::kHeadWidth + 40, 600);
    title.fill(raster::roundedRect({-1, -1}, {2000, 700}, 0), raster::hex(0xBFE6FF));
    drawTitlePreview(title, palette, 0.0f, {0, 0});
    // The second head is moved right by one head width plus the 40 pixels that the canvas width
    // allows for the gap.
    drawTitlePreview(title, palette, 25.0f, {TitleLayout::kHeadWidth + 40.0f, 0});
    std::vector<uint8_t> titlePx = title.rgba8();
    // The write stands before "&& ok" so that it runs even when the sheet has failed.
    ok = writePng(ctx.previewDir + "/Title.png", title.width(), title.height(), 4, titlePx.data()) && ok;
    return ok;
}

}  // namespace

bool generatePictures(const Context& ctx) {
    const Palette palette = loadPalette(ctx.contentDir);
    Lettering lettering;
    const std::vector<Picture> pictures = allPictures();
    std::vector<Drawn> drawn(pictures.size());
    // The vector has its full size before the jobs start and a job touches only its own slot, so
    // no lock is needed. The palette and the lettering are shared by reference, so a draw function
    // must be able to use them alongside other jobs.
    parallelFor(pictures.size(), ctx.threads, [&](size_t i) {
        const Picture& p = pictures[i];
        raster::Canvas canvas(p.width, p.height);
        p.draw(canvas, palette, lettering);
        drawn[i].rgba = canvas.rgba8();
        drawn[i].ok = true;
    });

    bool ok = true;
    nlohmann::json entries = nlohmann::json::array();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        // A picture that could not be written gets no new manifest entry, but the rest are still
        // tried.
        if (!writePng(ctx.outDir + "/" + p.path, p.width, p.height, 4, drawn[i].rgba.data())) {
            ok = false;
            continue;
        }
        entries.push_back(manifestEntry(p));
    }
    // Runs after a failed picture too, so that the ones written are listed. An entry from an
    // earlier run stays, as the manifest is merged by path.
    ok = updateManifest(ctx.outDir, "pictures", entries) && ok;
    ok = generateParkModels(ctx, palette) && ok;
    if (!ctx.previewDir.empty()) ok = writePreviews(ctx, pictures, drawn, palette) && ok;
    return ok;
}

}  // namespace assetgen
