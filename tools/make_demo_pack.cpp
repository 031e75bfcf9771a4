// Writes the demo content pack to a folder: every image at its described
// size, the sounds, fonts, titles, layouts and overlay parts. The pack is
// built in a temporary folder beside the target and swapped in whole.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "canvas.h"
#include "content/catalogue.h"
#include "demo_pack.h"
#include "demo_images.h"
#include "demo_sounds.h"
#include "pack_folder.h"

namespace fs = std::filesystem;

namespace {

// One file of the pack to be made. run does the work with the calling thread's own fonts and
// returns false on failure; what names the file in the error message.
struct Job {
    std::string what;
    double weight;  // rough cost, so the big jobs start first
    std::function<bool(tools::Fonts&)> run;
};

// Whole values are written without a decimal point, others with the stream's default six
// significant digits: 12.0 gives "12", 12.5 gives "12.5" and 123.4567 gives "123.457".
std::string number_text(double v) {
    if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
    std::ostringstream s;
    s << v;
    return s.str();
}

bool write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the stream's state tested below.
    out.close();
    return static_cast<bool>(out);
}

// Runs the jobs on a few threads; false if any of them failed.
bool run_jobs(std::vector<Job>& jobs) {
    // Heaviest first, so that a large picture is not started last and left running alone on one
    // thread.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.weight > b.weight; });
    // The next job to claim. The atomic increment hands each index to one thread only, and a
    // thread ends when its index is past the last job.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex report;
    // hardware_concurrency may return 0 when the count is unknown; the clamp then still gives one
    // thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // One set per thread, lent to each job the thread runs, so no two threads use the same
            // Fonts object.
            tools::Fonts fonts;
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                // A failure is noted but does not stop the pool: the remaining jobs still run, so
                // one run reports every job that fails.
                if (!jobs[i].run(fonts)) {
                    std::lock_guard<std::mutex> lock(report);
                    std::cerr << "make_demo_pack: failed: " << jobs[i].what << ": " << SDL_GetError() << "\n";
                    ok = false;
                }
            }
            // SDL keeps its error text per thread; free this thread's own.
            SDL_TLSCleanup();
        });
    }
    // The threads use this function's locals and the caller's jobs by reference, so all of them
    // must have ended before it returns.
    for (std::thread& t : pool) t.join();
    return ok;
}

// Fills dir in stages and returns false at the first stage that fails, leaving behind what was
// written so far; main removes it. The image jobs refer to ctx, which is sound because run_jobs
// joins its threads before returning.
bool write_pack(const fs::path& dir) {
    const content::Catalogue catalogue;
    const tools::DemoPack pack = tools::describe_demo_pack(catalogue);
    const tools::PaintContext ctx{catalogue, pack};

    std::error_code ec;
    for (const char* sub : {"images", "sounds", "fonts", "layouts"}) {
        fs::create_directories(dir / sub, ec);
        if (ec) return false;
    }

    std::vector<Job> jobs;
    for (const auto& [name, size] : pack.images) {
        const fs::path path = dir / "images" / (name + ".png");
        // The weight of a picture is its area in pixels.
        jobs.push_back({"images/" + name + ".png", static_cast<double>(size.w) * size.h,
                        [&ctx, name = name, size = size, path](tools::Fonts& fonts) {
                            // name, size and path are held by copy, since the loop's variables are
                            // gone by the time the job runs.
                            auto canvas = tools::paint_demo_image(name, size, ctx, fonts);
                            return canvas->surface() && canvas->save_png(path.string());
                        }});
    }
    for (const content::HadithRecord& r : catalogue.all()) {
        const fs::path full = dir / "sounds" / (std::to_string(r.number) + ".wav");
        // Put on the same scale as the pictures' pixels: a 10 second recitation weighs 40000, as
        // much as a 200 by 200 image. A segment weighs its equal share of that.
        jobs.push_back({full.filename().string(), r.seconds * 4000.0, [r, full](tools::Fonts&) {
                            return tools::write_wav(full.string(), tools::recitation_samples(r.number, r.segments, r.seconds),
                                                    tools::demo_sample_rate);
                        }});
        for (int k = 1; k <= r.segments; ++k) {
            const fs::path seg = dir / "sounds" / (std::to_string(content::segment_id(r.number, k)) + ".wav");
            jobs.push_back({seg.filename().string(), r.seconds * 4000.0 / r.segments, [r, k, seg](tools::Fonts&) {
                                return tools::write_wav(seg.string(),
                                                        tools::segment_samples(r.number, k, r.segments, r.seconds),
                                                        tools::demo_sample_rate);
                            }});
        }
    }
    if (!run_jobs(jobs)) return false;

    // Titles: line N is hadith N.
    std::string titles;
    // Titles are indexed by hadith number, so the loop starts at 1 and entry 0 is not written.
    for (int n = 1; n <= content::hadith_count; ++n) titles += pack.titles[static_cast<std::size_t>(n)] + "\n";
    if (!write_text(dir / "titles.txt", titles)) return false;

    for (const auto& [screen, layout] : pack.layouts) {
        std::string text = "# " + screen + " screen: one element per line, kind x y, in creation order\n";
        // The entries keep their order, because the file's line order stands for the creation
        // order.
        for (const scene::LayoutEntry& e : layout.entries) {
            text += e.kind + " " + number_text(e.x) + " " + number_text(e.y) + "\n";
        }
        if (!write_text(dir / "layouts" / (screen + ".layout"), text)) return false;
    }
    if (!write_text(dir / "overlays.txt", tools::overlay_parts_text(pack, catalogue))) return false;

    // With an error code argument copy_file reports a failure through ec and does not throw, so ec
    // is tested after each copy.
    fs::copy_file(tools::Fonts::path(tools::FontFace::sans_bold), dir / "fonts" / "heading.ttf",
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::copy_file(tools::Fonts::path(tools::FontFace::sans), dir / "fonts" / "small.ttf",
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace

// Exits with 0 when the pack is in place, 1 when a library or the writing fails, and 2 on wrong
// usage.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: make_demo_pack OUTPUT_DIR\n";
        return 2;
    }
    const fs::path target = fs::absolute(argv[1]).lexically_normal();
    // The process id keeps two runs for the same target from building in one folder.
    const fs::path fresh = target.string() + ".tmp-" + std::to_string(::getpid());

    // Only surfaces, fonts and PNG writing are used: no video, no display.
    if (TTF_Init() != 0) {
        std::cerr << "make_demo_pack: TTF_Init: " << TTF_GetError() << "\n";
        return 1;
    }
    // IMG_Init returns the formats that are ready, so the PNG bit itself is tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::cerr << "make_demo_pack: IMG_Init: " << IMG_GetError() << "\n";
        TTF_Quit();
        return 1;
    }
    std::error_code ec;
    tools::remove_stale_temporaries(target);
    // Process ids are reused: a folder left under this name by an earlier run would otherwise mix
    // its files into the new pack.
    fs::remove_all(fresh, ec);
    // The order matters: replace_folder is reached only after the whole pack has been written, so
    // a failed build never gets as far as the target.
    bool ok = write_pack(fresh) && tools::replace_folder(fresh, target);
    if (!ok) {
        std::cerr << "make_demo_pack: could not write " << target << "\n";
        fs::remove_all(fresh, ec);
    }
    IMG_Quit();
    TTF_Quit();
    return ok ? 0 : 1;
}
