// Serving the web build from its folder, without the network: an 8 MiB module
// sent as it is, gzipped on every request (no room to keep it), from the kept
// gzip, from a .gz file beside it, and the entry page's 304.
//
//   ninja -C build bench_static_files && build/bench/bench_static_files
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "server/static_files.h"

namespace {

// Serve also counts these 8,388,608 bytes for each request, whatever was sent, so the throughputs
// of the runs compare.
constexpr size_t MODULE_BYTES = 8u << 20;

// Machine code compresses to about a third: short repeated runs among noise.
std::string ModuleLikeBytes() {
    // A fixed seed gives the same bytes on each run, so compressed sizes and times can be
    // compared.
    std::mt19937 rng(7);
    std::string bytes;
    bytes.reserve(MODULE_BYTES);
    while (bytes.size() < MODULE_BYTES) {
        if (rng() % 3 == 0) {
            bytes.push_back(static_cast<char>(rng()));
        } else {
            // The inner max keeps the modulus from being zero while the string is empty.
            size_t back = 1 + rng() % std::max<size_t>(1, std::min<size_t>(bytes.size(), 4096));
            size_t from = bytes.size() >= back ? bytes.size() - back : 0;
            // A run may overlap what it writes: with back = 3 after "abc" it appends "abcabcab".
            // The size check ends the last run at exactly MODULE_BYTES.
            for (size_t i = 0; i < 8 && bytes.size() < MODULE_BYTES; ++i) bytes.push_back(bytes[from + i]);
        }
    }
    return bytes;
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/overpaint-bench-web-XXXXXX";
        path = mkdtemp(pattern);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is copied.
        std::ofstream(path / "game.wasm", std::ios::binary) << ModuleLikeBytes();
        // A second module under its own name, so the .gz later written beside it does not touch
        // the runs on game.wasm.
        std::filesystem::copy_file(path / "game.wasm", path / "copy.wasm");
        std::ofstream(path / "index.html") << "<!doctype html><title>play</title>" << std::string(4000, ' ');
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// Built on first use, shared by all the benchmarks here and deleted when the program exits.
Folder& TheFolder() {
    static Folder folder;
    return folder;
}

server::ApiRequest Request(const std::string& acceptEncoding, const std::string& ifNoneMatch = {}) {
    server::ApiRequest request;
    request.method = "GET";
    request.acceptEncoding = acceptEncoding;
    request.ifNoneMatch = ifNoneMatch;
    return request;
}

// Times whole requests for one file. Only a 200 counts; anything else ends the run with the status
// and body as its error. sent_bytes comes from the last reply.
void Serve(benchmark::State& state, const server::StaticFiles& files, const std::string& name,
           const server::ApiRequest& request) {
    size_t sent = 0;
    for (auto _ : state) {
        server::ApiResponse r = files.Serve(request, "/play/", name);
        if (r.status != 200) {
            state.SkipWithError(("status " + std::to_string(r.status) + ": " + r.body).c_str());
            break;
        }
        sent = r.body.size();
        benchmark::DoNotOptimize(r.body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MODULE_BYTES));
    state.counters["sent_bytes"] = static_cast<double>(sent);
}

void BM_ModuleAsItIs(benchmark::State& state) {
    server::StaticFiles files(TheFolder().path.string());
    Serve(state, files, "game.wasm", Request(""));
}
BENCHMARK(BM_ModuleAsItIs)->Unit(benchmark::kMillisecond);

void BM_ModuleGzipEveryTime(benchmark::State& state) {
    server::StaticFiles files(TheFolder().path.string(), {false, 0});
    Serve(state, files, "game.wasm", Request("gzip"));
}
BENCHMARK(BM_ModuleGzipEveryTime)->Unit(benchmark::kMillisecond);

void BM_ModuleGzipKept(benchmark::State& state) {
    server::StaticFiles files(TheFolder().path.string());
    // Fills the kept gzip before timing starts; the timed requests must go to this same object to
    // find it.
    files.Serve(Request("gzip"), "/play/", "game.wasm");
    Serve(state, files, "game.wasm", Request("gzip"));
}
BENCHMARK(BM_ModuleGzipKept)->Unit(benchmark::kMillisecond);

void BM_ModuleGzipFileBeside(benchmark::State& state) {
    Folder& folder = TheFolder();
    // The kept gzip of copy.wasm, written beside it as a build would.
    server::StaticFiles maker(folder.path.string());
    const std::string packed = maker.Serve(Request("gzip"), "/play/", "copy.wasm").body;
    // The benchmark library may call this function several times while it settles on an iteration
    // count; the file is then written again.
    std::ofstream(folder.path / "copy.wasm.gz", std::ios::binary) << packed;
    server::StaticFiles files(folder.path.string(), {false, 0});
    Serve(state, files, "copy.wasm", Request("gzip"));
}
BENCHMARK(BM_ModuleGzipFileBeside)->Unit(benchmark::kMillisecond);

void BM_EntryPageRevalidated(benchmark::State& state) {
    server::StaticFiles files(TheFolder().path.string());
    std::string etag;
    // The loop's hidden reference keeps the whole temporary reply alive while its headers are
    // read.
    for (const auto& [name, value] : files.Serve(Request("gzip"), "/play/", "").headers)
        if (name == "ETag") etag = value;
    for (auto _ : state) {
        // Asks for the same encoding as the request that gave the tag, since a server may tag each
        // encoding differently.
        server::ApiResponse r = files.Serve(Request("gzip", etag), "/play/", "");
        if (r.status != 304) state.SkipWithError("not revalidated");
    }
}
BENCHMARK(BM_EntryPageRevalidated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
