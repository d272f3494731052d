/*
 * Starts the game once the storage has answered and the title pack has arrived, in whichever
 * order, and writes changed files back on request. JavaScript reports through the exported
 * functions at the end, which call WebPage's static methods; these record the result in the one
 * PageState. Flushes pass through a shared queue to IndexedDbFlush, which keeps each completion
 * callback under an id until the page reports that id.
 */
#include "platform/web/WebPage.h"

#include <emscripten.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace fp {

namespace {

struct PageState {
    std::function<void()> begin;
    // Set on failure too, so the game also starts without its stored files; storageLoaded tells
    // whether reading them worked.
    bool storageAnswered = false;
    bool storageLoaded = false;
    bool titleFiles = false;
    bool allFiles = false;
    std::vector<std::function<void()>> waitingForFiles;
    Log* log = nullptr;
    // JavaScript carries only the id; the callback waits here until fp_web_flushed brings that id
    // back.
    std::map<int, FlushDone> flushes;
    int nextFlush = 1;
};

PageState& page() {
    static PageState state;
    return state;
}

// The page's JavaScript: the IndexedDB-backed folder and the packs of files (web/page/loader.js
// fetches them).
EM_JS(void, fp_js_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.error("storage: cannot mount " + path + ": " + e);
        // Answers even here, as otherwise beginWhenReady would wait for the storage for ever.
        Module._fp_web_storage_ready(0);
        return;
    }
    FS.syncfs(true, function(err) {
        if (err) console.error("storage: cannot read the stored files: " + err);
        Module._fp_web_storage_ready(err ? 0 : 1);
    });
});

EM_JS(void, fp_js_load_pack, (const char* name), {
    var pack = UTF8ToString(name);
    Module.fpLoadPack(pack).then(function() {
        var text = stringToNewUTF8(pack);
        Module._fp_web_files_ready(text);
        // The receiver has built its own std::string from the text, so it can be freed right after
        // the call.
        _free(text);
    }, function(e) { console.error("files: " + pack + " could not be loaded: " + e); });
});

EM_JS(void, fp_js_sync, (int id), {
    FS.syncfs(false, function(err) {
        var text = stringToNewUTF8(err ? String(err.message || err.errno || err) : "");
        Module._fp_web_flushed(id, err ? 0 : 1, text);
        _free(text);
    });
});

// IndexedDB as the flush backend: one FS.syncfs per flush. IDBFS writes every changed file in
// one IndexedDB transaction, so a page closed during a flush keeps all that was stored before it.
class IndexedDbFlush : public StorageFlush {
public:
    void flush(FlushDone done) override {
        const int id = page().nextFlush++;
        // Stored before the sync starts, so the answer is sure to find it.
        page().flushes[id] = std::move(done);
        fp_js_sync(id);
    }
};

void beginWhenReady() {
    PageState& p = page();
    if (!p.storageAnswered || !p.titleFiles || !p.begin) return;
    // From a fresh browser task: the game's frame loop, once started, never returns to its caller.
    emscripten_async_call([](void*) {
        // Taken out and cleared before the call, so a later check finds nothing to start again.
        auto begin = std::move(page().begin);
        page().begin = nullptr;
        fp_js_load_pack("game");  // the rest, while the title plays
        begin();
    }, nullptr, 0);
}

}  // namespace

std::shared_ptr<FlushQueue>& sharedQueue() {
    static auto queue = std::make_shared<FlushQueue>(std::make_shared<IndexedDbFlush>());
    return queue;
}

FlushQueue& WebPage::flushQueue() { return *sharedQueue(); }

void WebPage::start(const std::string& dataFolder, std::function<void()> begin) {
    // Stored first, because a failed mount answers before fp_js_mount returns.
    page().begin = std::move(begin);
    installStorageFlush(sharedQueue());
    fp_js_mount(dataFolder.c_str());
    fp_js_load_pack("title");
}

bool WebPage::allFilesLoaded() { return page().allFiles; }

void WebPage::whenAllFilesLoaded(std::function<void()> then) {
    if (page().allFiles) {
        then();
        return;
    }
    page().waitingForFiles.push_back(std::move(then));
}

bool WebPage::storageLoaded() { return page().storageLoaded; }

void WebPage::setLog(Log* log) { page().log = log; }

void WebPage::flushSoon() {
    // A call during a running flush is dropped, not queued; WebApp's timed calls try again.
    if (flushQueue().busy()) return;
    flushQueue().flush([](bool stored, const std::string& error) {
        if (!stored && page().log) page().log->write("storage: files not stored yet: " + error);
    });
}

void WebPage::storageReady(bool loaded) {
    page().storageAnswered = true;
    page().storageLoaded = loaded;
    beginWhenReady();
}

void WebPage::filesReady(const std::string& pack) {
    if (pack == "title") {
        page().titleFiles = true;
        beginWhenReady();
        return;
    }
    page().allFiles = true;
    // allFiles is already true and the list is taken out, so a callback that calls
    // whenAllFilesLoaded gets its own run at once instead of growing the list being walked.
    auto waiting = std::move(page().waitingForFiles);
    page().waitingForFiles.clear();
    for (auto& then : waiting) then();
}

void WebPage::flushed(int id, bool ok, const std::string& error) {
    auto it = page().flushes.find(id);
    if (it == page().flushes.end()) return;
    FlushDone done = std::move(it->second);
    // Erased before the call, so done may start another flush without meeting this entry.
    page().flushes.erase(it);
    if (!ok && page().log) page().log->write("storage: IndexedDB refused the files: " + error);
    if (done) done(ok, error);
}

}  // namespace fp

extern "C" {
EMSCRIPTEN_KEEPALIVE void fp_web_storage_ready(int loaded) { fp::WebPage::storageReady(loaded != 0); }
EMSCRIPTEN_KEEPALIVE void fp_web_files_ready(const char* pack) { fp::WebPage::filesReady(pack ? pack : ""); }
EMSCRIPTEN_KEEPALIVE void fp_web_flushed(int id, int ok, const char* error) {
    fp::WebPage::flushed(id, ok != 0, error ? error : "");
}
}
