/*
 * Draws skeletons, stages cut into pieces and posed dinosaurs into PNG pictures. The three sheets
 * follow one pattern: size a canvas from the number of items, fit a side view to a bounding box,
 * draw the meshes, put text over them and return the result of the PNG write. Depth is cleared
 * between cells, so meshes drawn earlier on the same canvas do not hide later ones. The fossil
 * picture has no text; it averages an oversized canvas down before writing.
 */
#include "models/Preview.h"

#include <algorithm>
#include <cmath>

#include "art/PngWrite.h"
#include "common/Raster.h"

namespace assetgen {

namespace {

const glm::vec4 kBackground(0.93f, 0.90f, 0.84f, 1.0f);
const glm::vec4 kBone(0.8f, 0.6f, 0.5f, 1.0f);
const glm::vec4 kInk(0.15f, 0.12f, 0.10f, 1.0f);

// The atoms' bounds joined into one box, so a view fitted to it frames the whole skeleton rather
// than a single bone.
Box skeletonBox(const Skeleton& sk) {
    Box b;
    for (const Atom& a : sk.atoms) b.add(a.bounds);
    return b;
}

void drawSkeleton(Canvas& canvas, const Skeleton& sk, const Canvas::View& view) {
    for (const Atom& a : sk.atoms) canvas.drawMesh(a.mesh, view, kBone);
}

void label(Canvas& canvas, const std::string& text, int x, int y, int scale) {
    canvas.drawText(text, x, y, scale, kInk);
}

// Gives the pixel where a model point lands in a view, so text can be placed over a drawn mesh.
// Image rows count downwards, hence the minus on y: with the centre at row 280 and 100 pixels per
// unit, a point 0.5 above the centre lands on row 230.
glm::vec2 project(const Canvas::View& view, const glm::vec3& p) {
    glm::vec3 v = view.toView * p + view.offset;
    return {view.centre.x + v.x * view.pixelsPerUnit, view.centre.y - v.y * view.pixelsPerUnit};
}

}  // namespace

// The skeleton pointers must not be null. `names` runs parallel to `skeletons` and may be shorter;
// a skeleton without a name gets a blank label.
bool writeSkeletonSheet(const std::string& path, const std::vector<const Skeleton*>& skeletons,
                        const std::vector<std::string>& names) {
    const int cw = 640, ch = 420, cols = 3;
    // Rounds up to whole rows of three: 4 skeletons give (4 + 2) / 3 = 2 rows.
    const int rows = static_cast<int>((skeletons.size() + 2) / 3);
    Canvas canvas(cw * cols, ch * rows, kBackground);
    for (size_t i = 0; i < skeletons.size(); ++i) {
        int x = static_cast<int>(i % 3) * cw, y = static_cast<int>(i / 3) * ch;
        const Skeleton& sk = *skeletons[i];
        // The view starts 30 pixels down to leave room for the name, and ends 10 pixels above the
        // cell's lower edge (30 + 380 = 410 of 420).
        drawSkeleton(canvas, sk, sideView(skeletonBox(sk), x, y + 30, cw, ch - 40, 0, 0));
        canvas.clearDepth();
        label(canvas, i < names.size() ? names[i] : "", x + 12, y + 10, 4);
        canvas.frameRect(x, y, cw, ch, kInk);
    }
    return canvas.writePng(path);
}

// The index k ties everything together: piece k has palette colour k, number k and scale k in both
// halves of the sheet. The pieces' atom indices are used unchecked, so they must come from this
// same skeleton.
bool writeStageSheet(const std::string& path, const StagePreview& st) {
    const Skeleton& sk = *st.skeleton;
    const std::vector<Piece>& pieces = *st.pieces;
    const int button = 120;  // pixels for an 80-unit button
    const int perRow = 12;
    // Rounds up, so 13 pieces take (13 + 11) / 12 = 2 rows.
    const int rows = static_cast<int>((pieces.size() + perRow - 1) / perRow);
    const int topH = 520;
    Canvas canvas(perRow * button, topH + rows * (button + 8) + 10, kBackground);
    label(canvas, "STAGE " + std::to_string(st.stage) + "  " + std::to_string(pieces.size()) + " PIECES", 10, 8, 4);

    // The assembled skeleton, turned a little so both sides show.
    Canvas::View view = sideView(skeletonBox(sk), 0, 40, perRow * button, topH - 50, -25, 12);
    for (size_t k = 0; k < pieces.size(); ++k)
        for (int a : pieces[k].atoms) canvas.drawMesh(sk.atoms[static_cast<size_t>(a)].mesh, view, paletteColor(static_cast<int>(k)));
    canvas.clearDepth();
    // The numbers go on in a second pass, after all the meshes, so a piece drawn later cannot
    // cover the number of an earlier one.
    for (size_t k = 0; k < pieces.size(); ++k) {
        glm::vec2 at = project(view, pieces[k].bounds.centre());
        std::string n = std::to_string(k);
        int w = Canvas::textWidth(n, 3);
        canvas.fillRect(static_cast<int>(at.x) - w / 2 - 2, static_cast<int>(at.y) - 9, w + 3, 19, glm::vec4(1, 1, 1, 0.8f));
        label(canvas, n, static_cast<int>(at.x) - w / 2, static_cast<int>(at.y) - 7, 3);
    }

    // Each piece in a button at its button scale, as the holder panels show it (side-on).
    const float pixelsPerUnit = float(button) / 80.0f;
    for (size_t k = 0; k < pieces.size(); ++k) {
        int x = static_cast<int>(k % perRow) * button, y = topH + static_cast<int>(k / perRow) * (button + 8);
        canvas.fillRect(x + 4, y + 4, button - 8, button - 8, glm::vec4(1, 1, 1, 0.55f));
        canvas.frameRect(x + 4, y + 4, button - 8, button - 8, kInk);
        // A piece beyond the end of the scale list gets scale 0: it shrinks to a point and its
        // button reads 0.
        const float scale = k < st.scales->size() ? float((*st.scales)[k]) : 0.0f;
        // Only the turn and the centre of this fitted view are kept; the next two lines replace
        // its zoom and offset. At scale 50 the zoom is 50 * 1.5 = 75 pixels per unit, so a piece
        // 1.4 units long covers 105 of the button's 120 pixels, just as 70 units cover an 80-unit
        // button.
        Canvas::View v = sideView(pieces[k].bounds, x, y, button, button, 0, 0);
        v.pixelsPerUnit = scale * pixelsPerUnit;
        // Cancels the turned centre of the piece, which puts that centre in the middle of the
        // button.
        v.offset = -(v.toView * pieces[k].bounds.centre());
        canvas.clearDepth();
        for (int a : pieces[k].atoms) canvas.drawMesh(sk.atoms[static_cast<size_t>(a)].mesh, v, paletteColor(static_cast<int>(k)));
        label(canvas, std::to_string(k), x + 8, y + 8, 2);
        label(canvas, std::to_string(static_cast<int>(scale)), x + button - 8 - Canvas::textWidth(std::to_string(static_cast<int>(scale)), 2),
              y + button - 18, 2);
    }
    return canvas.writePng(path);
}

bool writeDinosaurSheet(const std::string& path, const std::vector<const Dinosaur*>& dinosaurs) {
    const int cw = 520, ch = 360;
    struct Pose {
        Clip clip;
        float time;
        const char* name;
    };
    const Pose poses[] = {{Clip::Idle, 0.0f, "REST"}, {Clip::Walk, 0.25f, "WALK"}, {Clip::Bite, 0.3f, "BITE"},
                          {Clip::Idle, 0.5f, "3/4"}};
    Canvas canvas(cw * 4, ch * static_cast<int>(dinosaurs.size()), glm::vec4(0.80f, 0.90f, 0.96f, 1));
    for (size_t i = 0; i < dinosaurs.size(); ++i) {
        const Dinosaur& d = *dinosaurs[i];
        Box box = d.mesh.bounds();
        // Takes the ground height y = 0 into the box, so the ground stays in the frame even under
        // a mesh that ends above it. The box comes from the unposed mesh and serves all four
        // poses.
        box.add(glm::vec3(box.min.x, 0, box.min.z));
        for (int p = 0; p < 4; ++p) {
            int x = p * cw, y = static_cast<int>(i) * ch;
            // The grass strip must be painted before the mesh, or it would cover the feet.
            canvas.fillRect(x, y + ch * 3 / 4, cw, ch / 4, glm::vec4(0.55f, 0.78f, 0.42f, 1));
            TriMesh posed = posedMesh(d, poses[p].clip, poses[p].time);
            Canvas::View view = sideView(box, x, y + 20, cw, ch - 30, p == 3 ? -40.0f : 0.0f, p == 3 ? 15.0f : 0.0f);
            canvas.clearDepth();
            canvas.drawMesh(posed, view, glm::vec4(d.color, 1));
            label(canvas, d.name + " " + poses[p].name, x + 10, y + 8, 3);
            canvas.frameRect(x, y, cw, ch, kInk);
        }
    }
    return canvas.writePng(path);
}

bool writeFossilPicture(const std::string& path, const Skeleton& skeleton) {
    // Drawn at kSamples times the size and averaged down, so the outline is smooth. The clear
    // pixels keep a bone tone, so filtering at the outline never darkens it.
    constexpr int kSamples = 3;
    const int w = kFossilPictureWidth, h = kFossilPictureHeight;
    Canvas canvas(w * kSamples, h * kSamples, glm::vec4(glm::vec3(kBone) * 0.7f, 0.0f));
    drawSkeleton(canvas, skeleton, sideView(skeletonBox(skeleton), 0, 0, canvas.width(), canvas.height(), 0, 0));

    const std::vector<uint8_t>& big = canvas.pixels();
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colours weighted by coverage, so the clear samples only lower the alpha.
            int sum[4] = {0, 0, 0, 0}, plain[3] = {0, 0, 0};
            // Sums the kSamples by kSamples block behind one output pixel. Output column 2 reads
            // canvas columns 6, 7 and 8.
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const size_t at = (static_cast<size_t>(y * kSamples + sy) * static_cast<size_t>(canvas.width()) +
                                       static_cast<size_t>(x * kSamples + sx)) * 4;
                    const int a = big[at + 3];
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += big[at + static_cast<size_t>(c)] * a;
                        plain[c] += big[at + static_cast<size_t>(c)];
                    }
                    sum[3] += a;
                }
            uint8_t* px = &out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            constexpr int n = kSamples * kSamples;
            // Adding half the divisor rounds to nearest. With 3 of 9 samples solid at red 200, the
            // sum of alphas is 765: red stays 200 and alpha becomes (765 + 4) / 9 = 85. Where no
            // sample is covered the weights add up to 0, so the plain average is used instead of
            // dividing by zero.
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(sum[3] > 0 ? (sum[c] + sum[3] / 2) / sum[3] : (plain[c] + n / 2) / n);
            px[3] = static_cast<uint8_t>((sum[3] + n / 2) / n);
        }
    return writePng(path, w, h, 4, out.data());
}

}  // namespace assetgen
