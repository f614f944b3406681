// Loads a scene file, lets some time pass, and says what has become of everything that has a name.

#include "vek.h"

#include <cstdio>
#include <cstdlib>

using namespace vek;

namespace {

constexpr float stepLength = 1.0f / 60;
// In seconds. A day takes 86400 * 60 = 5184000 steps, which fits even a 32-bit long.
constexpr float longestRun = 24 * 60 * 60;

class ErrorPrinter : public DebugStream {
    void write(const char* line) override { std::fputs(line, stderr); }
};

void printPlace(const char* name, const Point& place, bool awake) {
    std::printf("%-20s at (%7.3f, %7.3f, %7.3f), %s\n", name, place.getX(), place.getY(), place.getZ(),
                awake ? "awake" : "asleep");
}

// Prints one line for an item of a known kind. Fixed bodies, characters without a root bone and
// items of other kinds print nothing.
void report(const char* name, Item* item) {
    if (const auto* body = itemCast<RigidBody>(item); body && body->isDynamic()) {
        printPlace(name, body->getOrigin(), body->isActive());
    } else if (const auto* character = itemCast<Character>(item); character && character->getRootBone()) {
        printPlace(name, character->getRootBone()->getAbsoluteFrame().getOrigin(), character->isActive());
    } else if (const auto* sensor = itemCast<Sensor>(item)) {
        Array<Element*> elements;
        sensor->reportOverlaps(&elements);
        std::printf("%-20s overlaps %u\n", name, elements.getCount());
    } else if (auto* cast = itemCast<ShapeCast>(item)) {
        // Updated by force before it is read, so that the result belongs to the moment after the
        // last step.
        cast->forceUpdate(ShapeCast::ForceUpdateType::Commit);
        std::printf("%-20s %s %.3f\n", name, cast->hasContact() ? "hits at" : "hits nothing within",
                    cast->getLength());
    }
}

bool run(const char* sceneFile, float seconds) {
    Engine engine(new DefaultProximityDetector);
    auto* reader = new ReaderModule;
    engine.insert(reader);
    engine.insert(new SerializeModule);
    engine.insert(new RigidBodyModule(new HarvaneSolver));
    engine.insert(new CharacterModule);
    engine.insert(new SensorModule);
    engine.insert(new ShapeCastModule);
    engine.insert(new VehicleModule);
    engine.insert(new VLTModule(new VLTIterativeSolver));

    const bool loaded = reader->loadXMLFromFile(sceneFile);
    if (loaded) {
        // Rounds to whole steps, since 1/60 has no exact binary form and the quotient may fall
        // just short: 10 seconds give 600 steps, 0.005 seconds give none.
        for (long steps = std::lround(seconds / stepLength); steps > 0; --steps)
            engine.simulate(stepLength);

        std::printf("%s after %g seconds:\n", sceneFile, seconds);
        const Array<Item*> items = engine.getItems();
        for (Item* item : items) {
            if (const char* name = engine.getName(item))
                report(name, item);
        }
    } else {
        std::fprintf(stderr, "%s: %s\n", sceneFile, reader->getErrorMessage());
    }

    // Runs after a failed load too, so that whatever had been inserted by then is also destroyed.
    engine.destroyAll();
    return loaded;
}

// The whole text must be a number: "10s" leaves `end` at the "s" and fails, and empty text leaves
// it at the start. NaN fails both comparisons, and infinity the upper one. `seconds` is
// overwritten even on failure.
bool parseSeconds(const char* text, float& seconds) {
    char* end = nullptr;
    seconds = std::strtof(text, &end);
    return end != text && *end == '\0' && seconds >= 0 && seconds <= longestRun;
}

} // namespace

int main(int argc, char** argv) {
    float seconds = 10;
    // The second argument is parsed only if there is one; otherwise the 10 seconds stand.
    if (argc < 2 || argc > 3 || (argc == 3 && !parseSeconds(argv[2], seconds))) {
        std::fputs("usage: run_scene <scene file> [seconds, at most a day]\n", stderr);
        return EXIT_FAILURE;
    }

    // The library has no memory until it is given an allocator.
    DebugAllocator heap;
    DefaultAllocator allocator(&heap);
    MemoryManager::setAllocator(&allocator);

    ErrorPrinter errors;
    Debug::setErrorStream(&errors);

    // The engine is local to `run`, so it is gone before the memory manager is flushed.
    const bool succeeded = run(argv[1], seconds);
    MemoryManager::flush();
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
