// Generates the puzzle's piece models, the fleshed dinosaurs, the button scale table, the stage
// menu's fossil pictures and, on request, contact sheets of all of them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "Generators.h"
#include "common/GltfWriter.h"
#include "common/Parallel.h"
#include "data/ButtonScales.h"
#include "data/StageCatalogue.h"
#include "models/Dinosaur.h"
#include "models/Partition.h"
#include "models/Preview.h"
#include "models/Recipe.h"
#include "models/Skeleton.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;

using fp::kDinosaurCount;
using fp::kStageCount;
constexpr size_t kSkeletonTriangles = 60000;  // a Hard stage is shown twice: stay well under 150k
const glm::vec4 kBoneColor(0.8f, 0.6f, 0.5f, 1.0f);

// One dinosaur's data, filled in step by step: loadRecipes sets the recipe, generateModels lays
// out and meshes the skeleton, and buildDinosaur then needs both. The later parallel steps only
// read it.
struct DinosaurWork {
    Recipe recipe;
    Skeleton skeleton;
    Dinosaur dinosaur;
};

// The result of cutting one stage. pieces[k] belongs to scales[k], so the two must be reordered
// together; when error is set, generateModels gives up before using either.
struct StageWork {
    std::vector<Piece> pieces;
    std::vector<int> scales;
    std::string error;
};

// Keeps the order of sk.atoms, so the atom indices in the resulting pieces can be used directly on
// the skeleton's own list.
std::vector<AtomInfo> atomInfo(const Skeleton& sk) {
    std::vector<AtomInfo> out;
    for (const Atom& a : sk.atoms) out.push_back({a.region, a.bounds});
    return out;
}

// Reads only its arguments and reports failure through work.error, which lets generateModels run
// it for many stages at once. A cut listed in the recipe takes precedence over the automatic
// partition.
StageWork cutStage(int stage, const Recipe& recipe, const Skeleton& sk) {
    StageWork work;
    const int count = fp::kPiecesPerStage[static_cast<size_t>(stage)];
    const StageCut* byHand = nullptr;
    for (const StageCut& c : recipe.cuts)
        if (c.stage == stage) byHand = &c;
    if (byHand) {
        std::vector<std::string> names;
        for (const Atom& a : sk.atoms) names.push_back(a.name);
        work.pieces = cutByNames(atomInfo(sk), names, byHand->pieces, work.error);
        if (!work.error.empty()) {
            work.error = recipe.name + " stage " + std::to_string(stage) + ": " + work.error;
            return work;
        }
    } else {
        // Bones count as touching when the gap between their boxes is at most one percent of the
        // skeleton's length: a length of 50 allows gaps up to 0.5.
        work.pieces = partition(atomInfo(sk), count, sk.length * 0.01f);
    }
    // Catches a cut by hand with the wrong number of pieces as well as the empty result partition
    // gives when there are fewer bones than pieces.
    if (work.pieces.size() != static_cast<size_t>(count)) {
        work.error = recipe.name + " stage " + std::to_string(stage) + " needs " + std::to_string(count) +
                     " pieces, but has " + std::to_string(work.pieces.size()) + " (from " + std::to_string(sk.atoms.size()) +
                     " bones)";
        return work;
    }
    work.scales = fp::fixedButtonScales(stage);
    if (!work.scales.empty()) {
        // Both calls reorder the pieces to suit the fixed scales, which keep their places. A cut
        // by hand is only reordered, while an automatic one may also have bones moved between its
        // pieces.
        float miss = byHand ? orderForScales(work.pieces, work.scales)
                            : refineForScales(work.pieces, atomInfo(sk), work.scales, sk.length * 0.01f);
        // A miss is reported but doesn't fail the stage. The loop below names just the pieces
        // outside the limits, with their bones, so that the recipe can be tuned.
        if (miss > 0) {
            std::fprintf(stderr, "assetgen: stage %d: a piece misses its fixed button size by %.1f units\n", stage, miss);
            for (size_t k = 0; k < work.pieces.size(); ++k) {
                float fill = work.pieces[k].extent() * float(work.scales[k]);
                float shown = work.pieces[k].shown() * float(work.scales[k]);
                if (fill >= kButtonFillLow && fill <= kButtonFillHigh && shown >= kShownLeast) continue;
                std::string atoms;
                for (int a : work.pieces[k].atoms) atoms += " " + sk.atoms[static_cast<size_t>(a)].name;
                std::fprintf(stderr, "  piece %zu: size %.2f at scale %d fills %.0f, shows %.0f:%s\n", k,
                             work.pieces[k].extent(), work.scales[k], fill, shown, atoms.c_str());
            }
        }
    } else {
        // Sorting has to come first, since each scale is appended for the piece at the same index.
        orderHeadToTail(work.pieces);
        for (const Piece& p : work.pieces) work.scales.push_back(buttonScaleFor(p));
    }
    return work;
}

// Writes one piece with its origin at the centre of its box. The bones are moved by -centre and
// the root node is placed at centre, so the piece still lands where it sat in the skeleton: with a
// centre at z = 4, a point at z = 5 is stored at 1 and shown at 5 again.
bool writePiece(const std::string& file, int index, const Piece& piece, const Skeleton& sk, std::string& error) {
    const glm::vec3 centre = piece.bounds.centre();
    TriMesh mesh;
    for (int a : piece.atoms) appendMesh(mesh, sk.atoms[static_cast<size_t>(a)].mesh, -centre);
    GlbBuilder glb;
    const std::string name = "Piece_" + std::to_string(index);
    const int root = glb.addNode(name, centre);
    const int bone = glb.addNode(name + "_Bone");
    glb.addChild(root, bone);
    const int material = glb.addMaterial("mat_Fossil", kBoneColor, true);
    glb.setMesh(bone, glb.addMesh(name, mesh, material));
    glb.setExtras(bone, extrasObject({{"tag", textValue("Fossil")}, {"collider", textValue("mesh")}}));
    glb.setSceneRoots({root});
    return glb.writeFile(file, error);
}

// Writes one table for each difficulty, with a row for each dinosaur. Rows have the difficulty's
// fixed number of columns: a stage with fewer scales leaves zeros at the end, and scales beyond
// the last column are dropped.
bool writeScaleTable(const std::string& file, const std::vector<StageWork>& stages, std::string& error) {
    // Indexed by difficulty, so there must be a key for each value below kDifficultyCount, in the
    // same order.
    const char* keys[3] = {"easy", "normal", "hard"};
    nlohmann::json table = nlohmann::json::object();
    for (int difficulty = 0; difficulty < fp::kDifficultyCount; ++difficulty) {
        nlohmann::json rows = nlohmann::json::array();
        for (int dino = 0; dino < kDinosaurCount; ++dino) {
            std::vector<int> row(static_cast<size_t>(fp::buttonScaleColumns(difficulty)), 0);
            const StageWork& st = stages[static_cast<size_t>(fp::stageIndex(dino, difficulty))];
            for (size_t k = 0; k < st.scales.size() && k < row.size(); ++k) row[k] = st.scales[k];
            rows.push_back(row);
        }
        table[keys[difficulty]] = rows;
    }
    std::ofstream out(file, std::ios::trunc);
    out << table.dump(1) << "\n";
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

// Loads in the order of the English names. That order gives each dinosaur its index, which the
// stage arithmetic (s % kDinosaurCount) relies on. The first unreadable or misnamed recipe ends
// the run.
bool loadRecipes(const Context& ctx, std::vector<std::unique_ptr<DinosaurWork>>& work) {
    for (std::string_view dinosaurName : fp::kDinosaurNames[fp::kEnglish]) {
        const std::string name(dinosaurName);
        auto w = std::make_unique<DinosaurWork>();
        std::string error;
        const std::string path = ctx.contentDir + "/assets/skeletons/" + name + ".json";
        if (!readRecipe(path, w->recipe, error)) {
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
            return false;
        }
        if (w->recipe.name != name) {
            std::fprintf(stderr, "assetgen: %s names the dinosaur \"%s\"\n", path.c_str(), w->recipe.name.c_str());
            return false;
        }
        work.push_back(std::move(w));
    }
    return true;
}

// Each writer is called before "&& ok" is evaluated, so one failed sheet doesn't keep the others
// from being written.
bool writePreviews(const Context& ctx, const std::vector<std::unique_ptr<DinosaurWork>>& dinos,
                   const std::vector<StageWork>& stages) {
    bool ok = true;
    std::vector<const Skeleton*> skeletons;
    std::vector<const Dinosaur*> fleshed;
    std::vector<std::string> names;
    for (const auto& d : dinos) {
        skeletons.push_back(&d->skeleton);
        fleshed.push_back(&d->dinosaur);
        names.push_back(d->recipe.name);
    }
    ok = writeSkeletonSheet(ctx.previewDir + "/skeletons.png", skeletons, names) && ok;
    // The bone pieces' sizes, for tuning the recipes.
    std::ofstream bones(ctx.previewDir + "/bones.txt", std::ios::trunc);
    for (const auto& d : dinos)
        for (const Atom& a : d->skeleton.atoms) {
            char line[240];
            std::snprintf(line, sizeof line, "%s %s %.2f (%.2f %.2f %.2f) from (%.2f %.2f %.2f) %zu triangles\n",
                          d->recipe.name.c_str(), a.name.c_str(), a.bounds.largestSide(), a.bounds.size().x,
                          a.bounds.size().y, a.bounds.size().z, a.bounds.min.x, a.bounds.min.y, a.bounds.min.z,
                          a.mesh.triangleCount());
            bones << line;
        }
    ok = static_cast<bool>(bones) && ok;
    ok = writeDinosaurSheet(ctx.previewDir + "/dinosaurs.png", fleshed) && ok;
    // Bytes rather than vector<bool>, which packs its elements into shared words: workers setting
    // neighbouring flags would then race.
    std::vector<char> written(stages.size(), 0);
    parallelFor(stages.size(), ctx.threads, [&](size_t s) {
        // Stages that lie kDinosaurCount apart show the same dinosaur, hence the remainder.
        StagePreview p{static_cast<int>(s), &dinos[s % kDinosaurCount]->skeleton, &stages[s].pieces, &stages[s].scales};
        char file[64];
        std::snprintf(file, sizeof file, "/pieces_%02d.png", static_cast<int>(s));
        written[s] = writeStageSheet(ctx.previewDir + file, p) ? 1 : 0;
    });
    for (char w : written) ok = ok && w;
    if (!ok) std::fprintf(stderr, "assetgen: could not write every preview into %s\n", ctx.previewDir.c_str());
    return ok;
}

}  // namespace

// Runs in phases, as each needs the one before: recipes, skeletons, bodies and stage cuts, then
// the files. Writing starts only after every stage has been cut without error, so a bad recipe
// stops the run before any of these files is touched.
bool generateModels(const Context& ctx) {
    std::vector<std::unique_ptr<DinosaurWork>> dinos;
    if (!loadRecipes(ctx, dinos)) return false;
    // Skeletons are taken one after another because meshAtoms is itself given all the threads.
    for (auto& d : dinos) {
        d->skeleton = layOutSkeleton(d->recipe);
        meshAtoms(d->skeleton, ctx.threads, kSkeletonTriangles);
    }
    // Each body gets two workers, so half as many bodies are built at once: 8 threads make 4
    // bodies with 2 workers each. The max keeps one going when threads is 1.
    parallelFor(dinos.size(), std::max(1, ctx.threads / 2), [&](size_t i) {
        dinos[i]->dinosaur = buildDinosaur(dinos[i]->recipe, dinos[i]->skeleton, 2);
    });

    std::vector<StageWork> stages(kStageCount);
    parallelFor(stages.size(), ctx.threads, [&](size_t s) { stages[s] = cutStage(static_cast<int>(s), dinos[s % kDinosaurCount]->recipe, dinos[s % kDinosaurCount]->skeleton);
    });
    for (const StageWork& st : stages)
        if (!st.error.empty()) {
            std::fprintf(stderr, "assetgen: %s\n", st.error.c_str());
            return false;
        }

    // One list of jobs covers three kinds of file: first the stages, then the dinosaur models,
    // then the fossil pictures. With 9 stages and 3 dinosaurs, jobs 0 to 8, 9 to 11 and 12 to 14.
    // Each job writes to its own error slot, so no lock is needed.
    std::vector<std::string> errors(kStageCount + 2 * dinos.size());
    parallelFor(errors.size(), ctx.threads, [&](size_t job) {
        std::string& error = errors[job];
        if (job >= kStageCount + dinos.size()) {
            const DinosaurWork& d = *dinos[job - kStageCount - dinos.size()];
            const std::string file = ctx.outDir + "/Sprites/Fossil_" + d.recipe.name + ".png";
            if (!writeFossilPicture(file, d.skeleton)) error = "cannot write " + file;
        } else if (job < kStageCount) {
            const int stage = static_cast<int>(job);
            std::error_code ec;
            fs::create_directories(ctx.outDir + "/" + fp::pieceFolder(stage), ec);
            const StageWork& st = stages[job];
            // Stops at the stage's first failed piece, so that its message is the one kept.
            for (size_t k = 0; k < st.pieces.size() && error.empty(); ++k)
                writePiece(ctx.outDir + "/" + fp::pieceAssetPath(stage, static_cast<int>(k)) + ".glb", static_cast<int>(k),
                           st.pieces[k], dinos[job % kDinosaurCount]->skeleton, error);
        } else {
            const DinosaurWork& d = *dinos[job - kStageCount];
            GlbBuilder glb = dinosaurModel(d.dinosaur);
            glb.writeFile(ctx.outDir + "/" + d.recipe.name + ".glb", error);
        }
    });
    std::string error;
    // Appending to errors has to wait until the jobs are done, since they hold references into the
    // vector and growing it could move the strings.
    if (!writeScaleTable(ctx.outDir + "/ui_scales.json", stages, error)) errors.push_back(error);
    bool ok = true;
    for (const std::string& e : errors)
        if (!e.empty()) {
            std::fprintf(stderr, "assetgen: %s\n", e.c_str());
            ok = false;
        }
    // Previews are drawn even if a file failed above, but they can't turn a failed run into a
    // successful one.
    if (!ctx.previewDir.empty()) ok = writePreviews(ctx, dinos, stages) && ok;
    return ok;
}

}  // namespace assetgen
