// Scene loading: replacement, held activation, unload notification, objects kept
// across loads, and finding components across loaded scenes.
#include "core_fixture.h"

#include "engine/core/scene_manager.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

namespace {
// The value tells which object a search found: 1 comes from scene A, 2 from B, and 7 from the
// object kept across loads.
struct Marker : Clonable<Marker> {
    int value = 0;
};

class SceneTest : public CoreTest {
protected:
    // Registers the scenes and listens for unloads, but loads nothing; the builders run later,
    // each time their scene is loaded. The handler and the builders capture this fixture, so they
    // rely on it being alive when they run.
    void SetUp() override {
        CoreTest::SetUp();
        unloadedId = SceneManager::sceneUnloaded().Add([this](Scene s) { unloaded.push_back(s.name()); });
        SceneManager::RegisterScene("A", [this](Scene) {
            GameObject::Create("a-root")->AddComponent<Tracer>(&trace, "a");
            GameObject::Create("a-marker")->AddComponent<Marker>()->value = 1;
        });
        SceneManager::RegisterScene("B", [this](Scene s) {
            // Awake waits until the whole scene is built, so it can see every object.
            struct Finder : Component {
                std::vector<std::string>* trace;
                explicit Finder(std::vector<std::string>* t) : trace(t) {}
                void Awake() override {
                    Marker* m = FindObjectOfType<Marker>();
                    trace->push_back("finder sees " + std::to_string(m ? m->value : -1));
                }
            };
            // The finder is made before the marker it looks for. It can report 2 only if its Awake
            // is held back until the builder has returned; otherwise it would find no marker and
            // report -1.
            GameObject::Create("finder", s)->AddComponent<Finder>(&trace);
            GameObject::Create("b-marker")->AddComponent<Marker>()->value = 2;
        });
    }
    void TearDown() override {
        // The handler writes to this fixture's vector, so it must be gone before the fixture is.
        SceneManager::sceneUnloaded().Remove(unloadedId);
        CoreTest::TearDown();
    }
    std::vector<std::string> unloaded;
    Event<Scene>::Id unloadedId = 0;
};
}  // namespace

TEST_F(SceneTest, LoadReplacesOpenScenesAndRaisesUnloaded) {
    SceneManager::LoadScene("A");  // outside a frame: at once
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled"}));
    // A Ref turns false once its object is destroyed, where a plain pointer would dangle after the
    // load below.
    Ref<GameObject> aRoot = GameObject::Find("a-root");
    ASSERT_TRUE(aRoot);

    struct Loader : Component {
        void Update() override {
            // Asked for inside a frame, the load waits: the trace below shows A's object still
            // getting its LateUpdate before the scene goes.
            SceneManager::LoadScene("B");
            SetEnabled(false);
        }
    };
    GameObject::Create("loader")->AddComponent<Loader>();
    // Drops the Awake and OnEnable entries of the first load, so that the comparison starts with
    // the frame.
    trace.clear();
    Step();
    EXPECT_FALSE(aRoot);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled", "A"}));
    // a's frame calls, then its end, then B's finder sees B's marker only.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy",
                                               "finder sees 2"}));
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    LogCapture log;
    // An unknown name logs an error and leaves the open scene as it was, instead of unloading it
    // first.
    SceneManager::LoadScene("Nowhere");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
}

TEST_F(SceneTest, AsyncLoadHoldsActivationUntilAllowed) {
    SceneManager::LoadScene("A");
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("B");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    Step(0.1, 5);
    // While activation is held, the progress stops at 0.9 however many frames pass, and the old
    // scene stays open and searchable.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_TRUE(GameObject::Find("a-root"));

    int completions = 0;
    op->OnCompleted([&](AsyncOperation&) { ++completions; });
    op->allowSceneActivation = true;
    // One frame after it is allowed, the load swaps the scenes, marks itself done and calls the
    // callback exactly once.
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    EXPECT_EQ(GameObject::Find("a-root"), nullptr);
    EXPECT_EQ(unloaded.back(), "A");
    // An unknown name gives no operation at all, so callers must check for null before using the
    // result.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
}

TEST_F(SceneTest, DontDestroyOnLoadSurvivesAndIsFoundAcrossScenes) {
    SceneManager::LoadScene("A");
    GameObject* keeper = GameObject::Create("keeper");
    keeper->AddComponent<Marker>()->value = 7;
    GameObject* child = GameObject::Create("kid", keeper->transform());
    DontDestroyOnLoad(child);  // keeps the whole root
    Ref<GameObject> rk(keeper);
    SceneManager::LoadScene("B");
    ASSERT_TRUE(rk);
    EXPECT_EQ(keeper->scene(), SceneManager::DontDestroyOnLoadScene());
    EXPECT_EQ(child->scene(), SceneManager::DontDestroyOnLoadScene());
    std::vector<int> values;
    for (Marker* m : FindObjectsOfType<Marker>()) values.push_back(m->value);
    // A's marker with value 1 went with its scene. The order matters too: the kept marker comes
    // before the one from B.
    EXPECT_EQ(values, (std::vector<int>{7, 2}));

    // Inactive objects and disabled components are found only when asked for.
    keeper->GetComponent<Marker>()->SetEnabled(false);
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveSceneAndUnloadsSeparately) {
    SceneManager::LoadScene("A");
    SceneManager::LoadScene("B", LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    Scene b = SceneManager::GetSceneByName("B");
    ASSERT_TRUE(b.isLoaded());
    // The roots are finder and b-marker. The second was created without naming a scene while A was
    // active, so objects made by a builder belong to the scene being built.
    EXPECT_EQ(b.rootCount(), 2);
    SceneManager::UnloadSceneAsync(b);
    EXPECT_FALSE(b.isLoaded());
    EXPECT_EQ(unloaded.back(), "B");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneTest, BuiltSceneWakesParentsBeforeChildrenWhateverTheBuildOrder) {
    SceneManager::RegisterScene("Nested", [this](Scene) {
        GameObject* root = GameObject::Create("root");
        GameObject* child = GameObject::Create("child", root->transform());
        // The child gets its component before the root does, so waking in build order would put
        // the child first.
        child->AddComponent<Tracer>(&trace, "child");
        root->AddComponent<Tracer>(&trace, "root");
        // A builder may ask for another scene: it is loaded after this one, not inside it.
        SceneManager::LoadScene("A");
    });
    trace.clear();
    SceneManager::LoadScene("Nested");
    ASSERT_GE(trace.size(), 4u);
    // Only the first four entries belong to waking Nested; the load of A that was asked for inside
    // the builder adds more after them.
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4),
              (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_EQ(unloaded.back(), "Nested");
}
