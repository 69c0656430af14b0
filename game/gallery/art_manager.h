// ArtManager: the one source of paintings for the galleries. It pages through the
// server's feed, keeps queues of step-one paintings to fix, completed paintings and
// top-rated paintings free of duplicates, refills them ahead of need, and fills a room's
// mounting points with gallery canvases: a blank canvas every third room, a third of the
// points plus two with paintings to fix, the rest with finished paintings.
// Every request carries the generation of the feed it was made for; Reset starts a new
// generation, so a reply for an old theme or period never fills the new scene.
// Until the first page of a generation has come in, a failed page is asked for again
// after a wait that doubles up to RETRY_MAX_SECONDS, so rooms waiting for Initialized
// fill once the server answers. A room never gets more canvases than it has mounts.
// Main thread only. Depends on the gallery canvas, the weekly themes, the server client,
// the session store and the engine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/frame/singleton.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "protocol/records.h"

namespace game {

class ArtManager : public Singleton<ArtManager> {
public:
    using Record = std::shared_ptr<protocol::FileData>;
    using Mounts = std::vector<engine::Ref<engine::Transform>>;

    static constexpr float ANIM_IN_DROP = 3.5f;       // canvases rise from this far below
    static constexpr int STEP1_REFILL_AT = 11;       // load a page at this many left
    static constexpr int STEP2_REFILL_BELOW = 30;
    static constexpr int TOP_RATED_REFILL_AT = 15;
    static constexpr int HIDDEN_AUTHOR_MAX_LIKES = 34;  // logged out: named authors above this never shown
    static constexpr float RETRY_FIRST_SECONDS = 1.0f;
    static constexpr float RETRY_MAX_SECONDS = 30.0f;
    static constexpr const char* CANVAS_TEMPLATE = "PaintingCanvas";

    // How a main-gallery room of `mountCount` mounts is shared out, the room counter read
    // before the room is counted. Never more slots than mounts.
    struct ChunkPlan {
        int blanks = 0, step1 = 0, step2 = 0;
    };
    static ChunkPlan PlanChunk(int mountCount, int32_t roomsBefore, bool previousTheme);

    std::vector<Record> step1FileData, step2FileData, topRatedFileData;
    std::unordered_set<std::string> step1HashSet, step2HashSet, topRatedHashSet;
    std::vector<Record> hiddenStep1List;
    int32_t currentStep1Index = 0, currentStep2Index = 0, currentTopRatedIndex = 0;
    bool gotToEndStep1Images = false, gotToEndStep2Images = false, gotToEndOfTopRated = false;
    bool isLoadingPage = false, isLoadingTopRatedFiles = false;
    int32_t roomCount = 0;  // main-gallery rooms filled so far; never reset

    bool Initialized() const { return initialized; }
    bool HasTopRatedFiles() const { return !topRatedFileData.empty(); }

    void Reset();
    void LoadNextPage();
    Record GetNextStep1FileData();
    Record GetNextStep2FileData();
    Record GetNextTopRatedFileData();
    void LoadMoreTopRatedFiles();
    void GetMoreStep1Images();
    void GetMoreStep2Images();

    // Fill a main-gallery room, a top-rated room, a hall of fame (one canvas a frame).
    void AddPaintingsForChunk(Mounts spawnLocations);
    void AddTopRatedPaintingsForChunk(Mounts spawnLocations);
    void AddPaintingsForHallOfFame(Mounts hallOfFameLocations, std::optional<std::string> overrideTheme = std::nullopt);

    // One canvas as a child of `parent`, facing out of the wall; `animIn` rises it from
    // ANIM_IN_DROP below. No data makes a blank canvas.
    GalleryPaintingCanvas* CreateCanvasForData(Record data, engine::Transform& parent, PaintingStatus status, int index,
                                               bool animIn);
    GalleryPaintingCanvas* LoadFromData(Record data, engine::Transform& parent, PaintingStatus status, int index,
                                        bool animIn) {
        return CreateCanvasForData(std::move(data), parent, status, index, animIn);
    }

    // Appends the records whose ids `hashSet` has not seen, in order.
    static void AddUniqueFiles(const std::vector<protocol::FileData>& files, std::vector<Record>& destination,
                               std::unordered_set<std::string>& hashSet);
    // Logged out: anonymous step-one records are kept, named authors up to the likes limit
    // are held back in hiddenStep1List, those above it dropped.
    std::vector<protocol::FileData> FilterOutPaintingsWithUsernames(const std::vector<protocol::FileData>& fileList);

    // The feed generation; a reply made for an older one is dropped.
    uint64_t Generation() const { return generation; }
    // True once this generation's first page failed (it is being asked for again): rooms
    // waiting for the feed then fill with what there is (blank canvases) rather than
    // stand empty while the server is away.
    bool FirstPageFailed() const { return !initialized && runtime.retryRoutine.IsRunning(); }

    // The canvas template (built and registered on first use), or nullptr.
    static engine::GameObject* CanvasTemplate();

private:
    void AddPage(protocol::FileListResponse page);
    void ScheduleRetry();
    engine::Routine RetryAfter(float seconds, uint64_t forGeneration);
    engine::Routine FillChunk(Mounts mounts);
    engine::Routine FillTopRatedChunk(Mounts mounts);

    bool initialized = false;
    uint64_t generation = 0;
    struct Runtime {
        engine::RoutineHandle retryRoutine;
        float retryDelay = RETRY_FIRST_SECONDS;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
