// The workers that decode pictures ahead: at most two (the machines the game is made for may have
// no more cores, and the kit's own start-up runs beside them), each taking the next file in the
// order named, until none is left.
#include "platform/sdl/decodeAhead.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/sdlMemory.h"
#include "platform/sdl/sdlTestAccess.h"

namespace sdlkit {
namespace {

enum class stage { waiting, working, done };

struct job {
    std::string file;
    stage at = stage::waiting;
    decodedFiles result;
};

struct worker {
    std::thread thread;
    bool finished = false;
};

constexpr unsigned maxWorkers = 2;

struct decodes {
    std::mutex lock;
    std::condition_variable done;  // a job reached stage::done
    std::list<job> jobs;           // a list: a worker's job stays put while others are taken
    std::list<worker> workers;
    unsigned running = 0;  // workers still looking for jobs
};

// Never destroyed, like the kit's other tables: dropped at exit by dropDecodesAhead.
decodes& ahead() {
    static auto* d = new decodes;
    return *d;
}

void work(worker* self) {
    decodes& d = ahead();
    std::unique_lock<std::mutex> hold(d.lock);
    for (;;) {
        auto next = std::find_if(d.jobs.begin(), d.jobs.end(),
                                 [](const job& j) { return j.at == stage::waiting; });
        if (next == d.jobs.end()) {
            break;
        }
        next->at = stage::working;
        hold.unlock();
        decodedFiles result;
        try {
            result = decodeFiles(next->file);
        } catch (...) {
            result = {};  // unread: LoadImageFile decodes it itself
        }
        hold.lock();
        next->result = std::move(result);
        next->at = stage::done;
        d.done.notify_all();
    }
    --d.running;
    self->finished = true;
}

// Joins the workers that have run out of jobs; with all, every one, waiting for its job.
void joinWorkers(bool all) {
    decodes& d = ahead();
    std::list<worker> ending;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        for (auto it = d.workers.begin(); it != d.workers.end();) {
            auto here = it++;
            if (all || here->finished) {
                ending.splice(ending.end(), d.workers, here);
            }
        }
    }
    for (worker& w : ending) {
        w.thread.join();
    }
}

void startWorkers(std::size_t jobs) {
    decodes& d = ahead();
    const unsigned wanted =
        std::min<unsigned>({maxWorkers, std::max(1u, std::thread::hardware_concurrency()),
                            static_cast<unsigned>(jobs)});
    std::lock_guard<std::mutex> hold(d.lock);
    while (d.running < wanted) {
        worker& w = d.workers.emplace_back();
        try {
            w.thread = std::thread(work, &w);
        } catch (const std::system_error&) {
            d.workers.pop_back();  // no threads to be had: each file is decoded when loaded
            return;
        }
        ++d.running;
    }
}

}  // namespace

void decodeAhead(const char* const files[], int count) {
    static const bool dropsAtExit = std::atexit(dropDecodesAhead) == 0;
    (void)dropsAtExit;
    limitLibraryMemory();  // before the workers take heaps of their own
    joinWorkers(false);
    decodes& d = ahead();
    std::size_t waiting = 0;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        for (int i = 0; i < count; ++i) {
            if (files[i] == nullptr || std::any_of(d.jobs.begin(), d.jobs.end(), [&](const job& j) {
                    return j.file == files[i];
                })) {
                continue;
            }
            d.jobs.emplace_back().file = files[i];
        }
        waiting = static_cast<std::size_t>(std::count_if(
            d.jobs.begin(), d.jobs.end(), [](const job& j) { return j.at == stage::waiting; }));
    }
    if (waiting > 0) {
        startWorkers(waiting);
    }
}

std::optional<decodedFiles> takeDecodedAhead(const std::string& file) {
    decodes& d = ahead();
    std::unique_lock<std::mutex> hold(d.lock);
    auto it =
        std::find_if(d.jobs.begin(), d.jobs.end(), [&](const job& j) { return j.file == file; });
    if (it == d.jobs.end()) {
        return std::nullopt;
    }
    std::optional<decodedFiles> taken;
    if (it->at == stage::waiting) {
        d.jobs.erase(it);  // no worker reached it yet: quicker here than waiting for one
        hold.unlock();
        taken = decodeFiles(file);
    } else {
        d.done.wait(hold, [&] { return it->at == stage::done; });
        taken = std::move(it->result);
        d.jobs.erase(it);
        hold.unlock();
    }
    if (decodesAheadHeld() == 0) {
        joinWorkers(false);
    }
    return taken;
}

void dropDecodesAhead() {
    decodes& d = ahead();
    {
        std::lock_guard<std::mutex> hold(d.lock);
        d.jobs.remove_if([](const job& j) { return j.at == stage::waiting; });
    }
    joinWorkers(true);
    std::lock_guard<std::mutex> hold(d.lock);
    d.jobs.clear();
}

std::size_t decodesAheadHeld() {
    decodes& d = ahead();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.jobs.size();
}

}  // namespace sdlkit
