// The art feed: paging, the three queues and the filling of rooms.
#include "game/gallery/art_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "game/frame/scene_helper.h"
#include "game/frame/scenes.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"

namespace game {

namespace {

// Counts the records not yet taken: 30 in the list with index 28 leaves 2.
int Remaining(const std::vector<ArtManager::Record>& list, int32_t index) {
    return static_cast<int>(list.size()) - index;
}

// Hands out the record at the index and moves on. When the list has run out it returns nullptr and
// leaves the index where it is, so records appended later are picked up by the next call.
ArtManager::Record Take(const std::vector<ArtManager::Record>& list, int32_t& index) {
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(index++)];
}

}  // namespace

void ArtManager::Reset() {
    // Each request remembers the generation it was sent in, and its callback returns without
    // touching any state once the number has moved on.
    ++generation;
    StopRoutine(runtime.retryRoutine);
    runtime.retryDelay = RETRY_FIRST_SECONDS;
    step1FileData.clear();
    step2FileData.clear();
    topRatedFileData.clear();
    step1HashSet.clear();
    step2HashSet.clear();
    topRatedHashSet.clear();
    hiddenStep1List.clear();
    // The indices point into the lists cleared above, so they have to go back to 0 together with
    // them.
    currentStep1Index = currentStep2Index = currentTopRatedIndex = 0;
    gotToEndStep1Images = gotToEndStep2Images = gotToEndOfTopRated = false;
    // Requests in flight belong to the old generation and their replies are dropped, so
    // they must not hold back the new one's.
    isLoadingPage = isLoadingTopRatedFiles = false;
    initialized = false;
    if (ArtNetworking* net = ArtNetworking::Instance()) net->Reset();
    // In other scenes nothing is requested here; the first page then waits until one of the
    // methods below asks for it.
    if (SceneHelper::CurrentSceneName() == ScenesExtensions::MAIN_SCENE_NAME) LoadNextPage();
}

void ArtManager::LoadNextPage() {
    // Step 1 and step 2 records arrive in the same page, so a single flag covers both queues and a
    // second request during a load is dropped.
    if (isLoadingPage) return;
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    isLoadingPage = true;
    const uint64_t requestGeneration = generation;
    // Read before the request goes out, because the index may be moved on by the time the reply
    // comes.
    const int32_t pageIndex = net->fileListPageIndex;
    engine::Ref<ArtManager> self(this);
    auto onDone = [self, requestGeneration, pageIndex](engine::Result<protocol::FileListResponse> result) {
        ArtManager* manager = self.Get();
        if (!manager || manager->generation != requestGeneration) return;
        if (result.ok()) {
            manager->AddPage(std::move(result.value()));
            return;
        }
        manager->isLoadingPage = false;
        // The page was not seen: ask for the same one next time, so a run of failures
        // never pages past the feed.
        ArtNetworking* live = ArtNetworking::InstanceUnsafe();
        // The index goes back only when it stands exactly one past the requested page: 5 returns
        // to 4 when page 4 failed. Any other value was set by something else and is kept.
        if (live && live->fileListPageIndex == pageIndex + 1) live->fileListPageIndex = pageIndex;
        if (result.error().kind != engine::ErrorKind::Cancelled) manager->ScheduleRetry();
    };
    net->LoadNextPageOfFiles(Completion<protocol::FileListResponse>(onDone));
}

void ArtManager::AddPage(protocol::FileListResponse page) {
    // Without a login, step 1 records that carry a username are kept out of the queue, and some of
    // them are held in hiddenStep1List for later.
    if (LoginManager::IsLoggedIn()) AddUniqueFiles(page.step1, step1FileData, step1HashSet);
    else AddUniqueFiles(FilterOutPaintingsWithUsernames(page.step1), step1FileData, step1HashSet);
    AddUniqueFiles(page.step2, step2FileData, step2HashSet);
    // From here on ScheduleRetry does nothing and a retry still waiting would not load, so the
    // retries serve only the first page.
    initialized = true;
    isLoadingPage = false;
    StopRoutine(runtime.retryRoutine);
    runtime.retryDelay = RETRY_FIRST_SECONDS;
    ArtNetworking* net = ArtNetworking::InstanceUnsafe();
    // A page lacking one kind of image says nothing about the end of the feed until the shuffle
    // has run out, unless a theme is set.
    if (!(net && net->GotToEndOfShuffle()) && !WeeklyThemeManager::HasTheme()) return;
    if (!page.HasStep1Images()) {
        // The held records join the queue only now, behind everything else. The filter never put
        // their ids in step1HashSet, so they pass the duplicate test here, while repeats among
        // them are still dropped.
        std::vector<protocol::FileData> held;
        held.reserve(hiddenStep1List.size());
        for (const Record& record : hiddenStep1List) held.push_back(*record);
        hiddenStep1List.clear();
        AddUniqueFiles(held, step1FileData, step1HashSet);
        gotToEndStep1Images = true;
    }
    if (!page.HasStep2Images()) gotToEndStep2Images = true;
}

void ArtManager::ScheduleRetry() {
    // Once a page has arrived, a failed request is not repeated on a timer; the next call that
    // wants more records asks again.
    if (initialized || runtime.retryRoutine.IsRunning()) return;
    const float delay = runtime.retryDelay;
    // Successive failures wait d, 2d, 4d and so on up to RETRY_MAX_SECONDS; a page that arrives,
    // or a Reset, puts the first delay back.
    runtime.retryDelay = std::min(delay * 2, RETRY_MAX_SECONDS);
    engine::Log::Warning("the feed did not load, asking again in " + std::to_string(static_cast<int>(delay)) + " s");
    runtime.retryRoutine = StartRoutine(RetryAfter(delay, generation));
}

engine::Routine ArtManager::RetryAfter(float seconds, uint64_t forGeneration) {
    engine::WaitRealtime wait{seconds};
    co_await wait;
    // Both conditions are tested after the wait, since a Reset or a page may have come in the
    // meantime.
    if (forGeneration == generation && !initialized) LoadNextPage();
}

ArtManager::Record ArtManager::GetNextStep1FileData() {
    // Asking while a few records are left gives the page time to arrive before the queue is empty.
    // A nullptr from here therefore need not mean the end of the feed.
    if (Remaining(step1FileData, currentStep1Index) <= STEP1_REFILL_AT && !gotToEndStep1Images) LoadNextPage();
    return Take(step1FileData, currentStep1Index);
}

ArtManager::Record ArtManager::GetNextStep2FileData() {
    if (Remaining(step2FileData, currentStep2Index) < STEP2_REFILL_BELOW && !gotToEndStep2Images) LoadNextPage();
    return Take(step2FileData, currentStep2Index);
}

ArtManager::Record ArtManager::GetNextTopRatedFileData() {
    Record record = Take(topRatedFileData, currentTopRatedIndex);
    // Counted after the take, so the record just handed out is no longer included, and a call on
    // an empty list asks for more as well.
    if (Remaining(topRatedFileData, currentTopRatedIndex) <= TOP_RATED_REFILL_AT) LoadMoreTopRatedFiles();
    return record;
}

void ArtManager::GetMoreStep1Images() {
    if (!gotToEndStep1Images) LoadNextPage();
}

void ArtManager::GetMoreStep2Images() {
    if (!gotToEndStep2Images) LoadNextPage();
}

void ArtManager::LoadMoreTopRatedFiles() {
    if (isLoadingTopRatedFiles || gotToEndOfTopRated) return;
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    isLoadingTopRatedFiles = true;
    const uint64_t requestGeneration = generation;
    engine::Ref<ArtManager> self(this);
    auto onDone = [self, requestGeneration](engine::Result<ArtNetworking::FileList> result) {
        ArtManager* manager = self.Get();
        if (!manager || manager->generation != requestGeneration) return;
        manager->isLoadingTopRatedFiles = false;
        // A failed request leaves the list open: the next record taken asks again.
        if (!result.ok()) return;
        // Only an empty reply closes the list. A reply made up of known records adds nothing but
        // leaves it open.
        if (result.value().empty()) manager->gotToEndOfTopRated = true;
        else AddUniqueFiles(result.value(), manager->topRatedFileData, manager->topRatedHashSet);
    };
    net->LoadTopFiles(Completion<ArtNetworking::FileList>(onDone));
}

// Splits the mounts so that the three parts add up to n. With 9 mounts and 2 rooms before, there
// is 1 blank, min(8, 5) = 5 for step 1 and 3 for step 2; with 2 mounts in the first room, step 1
// takes both.
ArtManager::ChunkPlan ArtManager::PlanChunk(int mountCount, int32_t roomsBefore, bool previousTheme) {
    ChunkPlan plan;
    const int n = std::max(0, mountCount);
    if (n > 0 && !previousTheme) {
        // Every third room gets one blank: those with 2, 5 or 8 rooms before them.
        plan.blanks = std::min(n, roomsBefore % 3 == 2 ? 1 : 0);
        plan.step1 = std::min(n - plan.blanks, n / 3 + 2);
    }
    plan.step2 = n - plan.blanks - plan.step1;
    return plan;
}

void ArtManager::AddPaintingsForChunk(Mounts spawnLocations) { StartRoutine(FillChunk(std::move(spawnLocations))); }

engine::Routine ArtManager::FillChunk(Mounts mounts) {
    // Read once, so that the plan and the status given to finished paintings agree even if the
    // theme changes while the room fills.
    const bool previousTheme = WeeklyThemeManager::IsPreviousTheme();
    const ChunkPlan plan = PlanChunk(static_cast<int>(mounts.size()), roomCount, previousTheme);
    // Counted before the first wait, so a fill that starts while this one is still running gets
    // its own room number.
    ++roomCount;
    size_t next = 0;
    int step2 = plan.step2;
    // Places on the next mount; false when the room is gone.
    auto place = [this, &mounts, &next](Record data, PaintingStatus status) {
        // The loops below test next against the size before each call, which keeps this index in
        // range.
        engine::Transform* mount = mounts[next++].Get();
        if (!mount) return false;
        CreateCanvasForData(std::move(data), *mount, status, 0, true);
        return true;
    };
    for (int i = 0; i < plan.blanks && next < mounts.size(); ++i) {
        if (!place(nullptr, PaintingStatus::Blank)) co_return;
        // One canvas is made per frame, which spreads the cost of filling a room.
        co_await engine::NextFrame{};
    }
    for (int i = 0; i < plan.step1 && next < mounts.size(); ++i) {
        Record record = GetNextStep1FileData();
        if (!record) {
            // If 5 step 1 records were planned and only 3 came, step2 grows from 3 to 5 and the
            // wall still fills.
            ++step2;  // the mount stays free for a finished painting
            continue;
        }
        if (!place(std::move(record), PaintingStatus::NeedsFixing)) co_return;
        co_await engine::NextFrame{};
    }
    const PaintingStatus finished = previousTheme ? PaintingStatus::HallOfFame : PaintingStatus::Complete;
    for (int i = 0; i < step2 && next < mounts.size(); ++i) {
        // An empty step 2 queue gives nullptr here, which CreateCanvasForData turns into a blank
        // canvas, so the mount is used all the same.
        if (!place(GetNextStep2FileData(), finished)) co_return;
        co_await engine::NextFrame{};
    }
}

void ArtManager::AddTopRatedPaintingsForChunk(Mounts spawnLocations) {
    StartRoutine(FillTopRatedChunk(std::move(spawnLocations)));
}

// The mounts are held by value because the loop refers to them across waits, after the caller has
// returned.
engine::Routine ArtManager::FillTopRatedChunk(Mounts mounts) {
    for (const engine::Ref<engine::Transform>& ref : mounts) {
        Record record = GetNextTopRatedFileData();
        // A missing record leaves this mount bare, without a blank canvas, and the next mount asks
        // again.
        if (!record) continue;
        engine::Transform* mount = ref.Get();
        if (!mount) co_return;
        // The take has already moved currentTopRatedIndex on, so the first painting is given 1,
        // not 0.
        CreateCanvasForData(std::move(record), *mount, PaintingStatus::HallOfFame, currentTopRatedIndex, false);
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
    }
}

void ArtManager::AddPaintingsForHallOfFame(Mounts hallOfFameLocations, std::optional<std::string> overrideTheme) {
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    const uint64_t requestGeneration = generation;
    engine::Ref<ArtManager> self(this);
    auto onDone = [self, requestGeneration, mounts = std::move(hallOfFameLocations)](
                      engine::Result<ArtNetworking::FileList> result) {
        ArtManager* manager = self.Get();
        if (!manager || manager->generation != requestGeneration || !result.ok()) return;
        const ArtNetworking::FileList& files = result.value();
        // File i goes to mount i. Surplus files or mounts are left over, and a mount that is gone
        // skips its file instead of passing it to the next one.
        for (size_t i = 0; i < files.size() && i < mounts.size(); ++i)
            if (engine::Transform* mount = mounts[i].Get())
                manager->CreateCanvasForData(std::make_shared<protocol::FileData>(files[i]), *mount,
                                             PaintingStatus::HallOfFame, 0, true);
    };
    net->LoadHotFiles(Completion<ArtNetworking::FileList>(onDone), std::move(overrideTheme));
}

engine::GameObject* ArtManager::CanvasTemplate() {
    if (!engine::Resources::Has(CANVAS_TEMPLATE)) {
        engine::Resources::RegisterTemplate(CANVAS_TEMPLATE, [] {
            // The template builder hangs a canvas on a mount; the template is that canvas
            // alone, so clones land at their own mount's origin.
            engine::GameObject* holder = engine::GameObject::Create("PaintingCanvasTemplateHolder");
            GalleryPaintingCanvas* canvas = PaintingCanvasTemplate::Build(*holder->transform(), CANVAS_TEMPLATE);
            // The canvas has to leave the holder before the holder is destroyed, or it would be
            // destroyed with it.
            canvas->transform()->SetParent(nullptr, false);
            engine::Object::DestroyImmediate(holder);
            return canvas->gameObject();
        });
    }
    return engine::Resources::LoadTemplate(CANVAS_TEMPLATE);
}

GalleryPaintingCanvas* ArtManager::CreateCanvasForData(Record data, engine::Transform& parent, PaintingStatus status,
                                                       int index, bool animIn) {
    // A canvas without a record is blank whatever status the caller asked for.
    if (!data) status = PaintingStatus::Blank;
    engine::GameObject* templateObject = CanvasTemplate();
    if (!templateObject) {
        engine::Log::Error("ArtManager: no canvas template");
        return nullptr;
    }
    engine::GameObject* clone = engine::Object::Instantiate(*templateObject, &parent, false);
    clone->SetActive(true);
    GalleryPaintingCanvas* canvas = clone->GetComponent<GalleryPaintingCanvas>();
    if (!canvas) {
        engine::Object::Destroy(clone);
        return nullptr;
    }
    // The canvas's forward goes into the wall, so its painted side faces the room.
    clone->transform()->SetLocalPositionAndRotation(animIn ? engine::Vector3{0, -ANIM_IN_DROP, 0} : engine::Vector3{},
                                                    engine::Quaternion::AngleAxis(180.0f, engine::Vector3::Up()));
    // Set before SetupForData so that the canvas has its source from the start. InstanceUnsafe
    // keeps a late request from creating a new manager.
    canvas->nextRecordSource = [](PaintingStatus kind) -> Record {
        ArtManager* manager = ArtManager::InstanceUnsafe();
        if (!manager) return nullptr;
        return kind == PaintingStatus::NeedsFixing ? manager->GetNextStep1FileData() : manager->GetNextStep2FileData();
    };
    canvas->SetupForData(std::move(data), status, index);
    return canvas;
}

void ArtManager::AddUniqueFiles(const std::vector<protocol::FileData>& files, std::vector<Record>& destination,
                                std::unordered_set<std::string>& hashSet) {
    // An id stays in the set after its record is taken, so a painting that turns up again on a
    // later page is not queued twice until Reset clears the set.
    for (const protocol::FileData& file : files)
        if (hashSet.insert(file.id).second) destination.push_back(std::make_shared<protocol::FileData>(file));
}

std::vector<protocol::FileData> ArtManager::FilterOutPaintingsWithUsernames(
    const std::vector<protocol::FileData>& fileList) {
    std::vector<protocol::FileData> kept;
    kept.reserve(fileList.size());
    for (const protocol::FileData& file : fileList) {
        // A name of nothing but spaces, tabs or line ends counts as no name. Named records whose
        // authorMaxLikes is above the limit go into neither list.
        if (file.creator1Username.find_first_not_of(" \t\r\n") == std::string::npos) kept.push_back(file);
        else if (file.authorMaxLikes <= HIDDEN_AUTHOR_MAX_LIKES)
            hiddenStep1List.push_back(std::make_shared<protocol::FileData>(file));
    }
    return kept;
}

}  // namespace game
