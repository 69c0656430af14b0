// The horse models and where they stand.
#include "game/scenes/horse_builder.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reset_on_copy.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/attractions/normal_horse.h"
#include "game/attractions/spider_horse.h"
#include "game/scenes/architecture.h"
#include "game/settings/sound_library.h"

namespace game {

using namespace engine;

namespace {

// Only the normal horse is given these two values; the spider horse is built without a Rigidbody.
constexpr float HORSE_MASS = 1000;
constexpr float HORSE_ANGULAR_DRAG = 6;

// An unknown layer name gives a negative index, which is raised to 0 so that the result can be
// used both as a layer and as a shift count.
int HorseLayer() { return std::max(LayerMask::NameToLayer("Interactable"), 0); }

// Ground and walls, never a horse itself nor the player's capsule.
uint32_t HorseRaycastMask() {
    // Each layer is one bit, so a horse on layer 8 clears bit value 256 and leaves the other
    // layers as they were.
    uint32_t mask = Physics::DEFAULT_RAYCAST_LAYERS & ~(1u << HorseLayer());
    // The sign is checked first because shifting by a negative count is undefined; without a
    // Player layer the mask simply stays as it is.
    if (int player = LayerMask::NameToLayer("Player"); player >= 0) mask &= ~(1u << player);
    return mask;
}

// An outlined box of the model (no collider): only the horse's own collider is solid.
Renderer* Part(Transform& parent, const char* name, Vector3 pos, Vector3 size, Vector3 euler = {}) {
    // The size goes into the local scale of a unit cube, so anything parented to a part would be
    // stretched with it. Moving pieces therefore hang from unscaled pivots. Callers keep the
    // returned renderer only for parts that belong in mainRenderers.
    GameObject* go = GameObject::Create(name, &parent);
    go->layer = HorseLayer();
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalEulerAngles(euler);
    go->transform()->SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(ArchMaterial(size));
    return r;
}

// An empty, unscaled joint: turning it swings the parts below it about this point.
Transform* Pivot(Transform& parent, const char* name, Vector3 pos) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPosition(pos);
    return go->transform();
}

GameObject* Root(Transform& parent, const char* name, Vector3 localPos, float yaw) {
    GameObject* go = GameObject::Create(name, &parent);
    go->SetActive(false);  // its creation steps run once it is whole
    go->layer = HorseLayer();
    go->tag = "Shootable";  // a paint shot colours the horse rather than splatting on it
    go->transform()->SetLocalPosition(localPos);
    go->transform()->SetLocalRotation(Quaternion::AngleAxis(yaw, Vector3::Up()));
    return go;
}

void Neighs(Horse& horse) {
    // A clip the library does not have is skipped, so neighAudio may end up with two entries, one
    // or none.
    for (const char* n : {"neigh_1", "neigh_2"})
        if (auto clip = SoundLibrary::Clip(n)) horse.neighAudio.push_back(clip);
}

// Head, neck, mane and tail on `body` (its front towards +z), added to `renderers`.
void HeadAndTail(Transform& body, float front, std::vector<Ref<Renderer>>& renderers) {
    // `front` is half the torso's length: 0.9 for the 1.8 long normal horse and 0.85 for the 1.7
    // long spider horse. At 0.9 the neck is centred at z 0.95, the head at 1.3 and the tail at
    // -1.05. Only neck and head join `renderers`; ears, mane and tail stay out of the list.
    renderers.emplace_back(Part(body, "Neck", {0, 0.45f, front + 0.05f}, {0.34f, 0.9f, 0.4f}, {35, 0, 0}));
    renderers.emplace_back(Part(body, "Head", {0, 0.88f, front + 0.4f}, {0.32f, 0.34f, 0.72f}, {15, 0, 0}));
    Part(body, "Ear L", {-0.1f, 1.1f, front + 0.18f}, {0.07f, 0.16f, 0.07f});
    Part(body, "Ear R", {0.1f, 1.1f, front + 0.18f}, {0.07f, 0.16f, 0.07f});
    Part(body, "Mane", {0, 0.62f, front - 0.15f}, {0.1f, 0.7f, 0.16f}, {35, 0, 0});
    Part(body, "Tail", {0, 0.05f, -front - 0.15f}, {0.1f, 0.65f, 0.12f}, {-25, 0, 0});
}

// Keeps a room's horses asleep until the room stands still. The endless gallery's rooms
// wake where their template stands and then rise into their cell, while a spider horse
// takes its footholds in the world when it wakes and a normal horse falls on its own: both
// must wake where they will stand.
class WakeWhenStill : public Clonable<WakeWhenStill> {
public:
    // Counts unchanged frames in a row. The first Update only records a position, so a room that
    // never moves wakes its horses on the fourth Update; any movement starts the count again from
    // zero.
    static constexpr int STILL_FRAMES = 3;
    std::vector<Ref<GameObject>> sleepers;

    // Runs on the holder, which has to stay active while its horses are inactive. Once the horses
    // are awake the component destroys itself, leaving the holder and horses in place, so it
    // cannot wake a horse that is switched off later.
    void Update() override {
        const Vector3 p = transform()->position();
        Runtime& r = runtime;
        // The comparison must come before `last` is overwritten, or every frame would look still.
        r.still = r.seen && p == r.last ? r.still + 1 : 0;
        r.last = p;
        r.seen = true;
        if (r.still < STILL_FRAMES) return;
        for (auto& s : sleepers)
            if (s) s->SetActive(true);
        Object::Destroy(this);
    }
    // A cloned room needs its list to point at its own horses; without the remapping its holder
    // would go on naming those of the template.
    void RemapRefs(const RefRemap& remap) override {
        Component::RemapRefs(remap);
        for (auto& s : sleepers) remap(s);
    }

private:
    // `seen` tells a recorded position from the initial one, so a room that happens to stand at
    // the initial value of `last` does not gain a frame.
    struct Runtime {
        Vector3 last;
        bool seen = false;
        int still = 0;
    };
    ResetOnCopy<Runtime> runtime;
};

// A holder under `room` whose horses wake once the room has come to rest.
WakeWhenStill* HorseHolder(Transform& room) { return GameObject::Create("Horses", &room)->AddComponent<WakeWhenStill>(); }

// The builders return a horse already switched on, so call this straight after building, before a
// frame can run. Switching off and listing belong together: an unlisted horse would never be woken
// by the holder.
void Sleep(WakeWhenStill& holder, Horse& horse) {
    horse.gameObject()->SetActive(false);
    holder.sleepers.emplace_back(horse.gameObject());
}

}  // namespace

// Everything is wired while the root is inactive and switched on as the last step, so the
// components start with their references filled in. The horse comes back active unless its parents
// are inactive.
NormalHorse* BuildNormalHorse(Transform& parent, Vector3 localPos, float yawDegrees) {
    Horse::RegisterInteraction();
    GameObject* root = Root(parent, "Horse", localPos, yawDegrees);
    Transform* t = root->transform();
    auto* collider = root->AddComponent<BoxCollider>();
    // With a height of 2.0 about 0.9, the box runs from -0.1 to 1.9, so its underside touches the
    // floor when the root stands 0.1 above it. That is the height the placements below use.
    collider->SetCenter({0, 0.9f, 0});
    collider->SetSize({0.8f, 2.0f, 2.3f});
    auto* body = root->AddComponent<Rigidbody>();
    body->SetMass(HORSE_MASS);
    body->angularDrag = HORSE_ANGULAR_DRAG;

    auto* horse = root->AddComponent<NormalHorse>();
    horse->mainT = Ref<Transform>(t);
    horse->mainRigidbody = Ref<Rigidbody>(body);
    horse->raycastMask = HorseRaycastMask();

    Transform* torso = Pivot(*t, "Body", {0, 1.3f, 0});
    horse->mainRenderers.emplace_back(Part(*torso, "Torso", {0, 0, 0}, {0.75f, 0.7f, 1.8f}));
    HeadAndTail(*torso, 0.9f, horse->mainRenderers);
    auto* animator = root->AddComponent<HorseAnimator>();
    animator->body = Ref<Transform>(torso);
    // Front pair first, each pair from -x to +x; animator->legs is filled in this same order.
    const Vector3 hips[] = {{-0.25f, 1.05f, 0.7f}, {0.25f, 1.05f, 0.7f}, {-0.25f, 1.05f, -0.7f}, {0.25f, 1.05f, -0.7f}};
    for (const Vector3& hip : hips) {
        Transform* pivot = Pivot(*t, "Leg", hip);
        // The shank is 1.0 long and centred 0.5 below the pivot, so its top end sits exactly at
        // the hip and the leg swings from there.
        horse->mainRenderers.emplace_back(Part(*pivot, "Shank", {0, -0.5f, 0}, {0.17f, 1.0f, 0.17f}));
        Part(*pivot, "Hoof", {0, -1.05f, 0.02f}, {0.2f, 0.12f, 0.24f});
        animator->legs.emplace_back(pivot);
    }
    horse->mainAnimator = Ref<HorseAnimator>(animator);
    // The saddle hangs from the root, not the torso, so turning the torso pivot alone does not
    // carry the rider's place along. The saddle cloth below is part of the torso and does follow
    // it.
    horse->ridingPosT = Ref<Transform>(Pivot(*t, "Saddle", {0, 0.95f, -0.1f}));
    Part(*torso, "Saddle Cloth", {0, 0.37f, -0.1f}, {0.8f, 0.06f, 0.6f});

    auto* running = root->AddComponent<AudioSource>();
    running->clip = SoundLibrary::Clip("horse_running");
    running->loop = true;
    running->spatialBlend = 1;
    running->minDistance = 3;
    // The loop begins at zero volume and stays inaudible until the volume is raised.
    running->volume = 0;
    horse->runningAudio = Ref<AudioSource>(running);
    Neighs(*horse);
    root->SetActive(true);
    return horse;
}

SpiderHorse* BuildSpiderHorse(Transform& parent, Vector3 localPos, float yawDegrees) {
    Horse::RegisterInteraction();
    GameObject* root = Root(parent, "Spider Horse", localPos, yawDegrees);
    Transform* t = root->transform();
    auto* collider = root->AddComponent<BoxCollider>();
    // The box covers heights 1.0 to 1.9, the body only; the legs beneath it have no collider.
    collider->SetCenter({0, 1.45f, 0});
    collider->SetSize({0.9f, 0.9f, 2.2f});
    auto* horse = root->AddComponent<SpiderHorse>();
    horse->mainT = Ref<Transform>(t);
    horse->raycastMask = HorseRaycastMask();

    Transform* torso = Pivot(*t, "Body", {0, 1.45f, 0});
    horse->mainRenderers.emplace_back(Part(*torso, "Torso", {0, 0, 0}, {0.7f, 0.6f, 1.7f}));
    HeadAndTail(*torso, 0.85f, horse->mainRenderers);
    horse->ridingPosT = Ref<Transform>(Pivot(*t, "Saddle", {0, 1.1f, -0.1f}));

    std::vector<std::shared_ptr<AudioClip>> steps;
    for (const char* n : {"footstep_1", "footstep_2", "footstep_3", "footstep_4"})
        if (auto clip = SoundLibrary::Clip(n)) steps.push_back(clip);

    // Slots and corners are matched by index: entry 0 is the front left leg at {-1, 1}, entry 3
    // the back right at {1, -1}. Reorder both arrays together.
    Ref<SpiderHorseLeg>* slots[] = {&horse->frontLeftLeg, &horse->frontRightLeg, &horse->backLeftLeg,
                                    &horse->backRightLeg};
    const Vector2 corners[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i].x, sz = corners[i].y;
        GameObject* legGo = GameObject::Create("Leg", t);
        auto* leg = legGo->AddComponent<SpiderHorseLeg>();
        leg->spiderHorse = Ref<SpiderHorse>(horse);
        // Positions are in the root's space, mirrored by the signs sx and sz. The joints are
        // siblings under the root, not a nested chain, so moving one does not carry the next.
        const Vector3 joints[] = {{sx * 0.3f, 1.35f, sz * 0.7f},
                                  {sx * 0.95f, 1.75f, sz * 0.95f},
                                  {sx * 1.25f, 0.85f, sz * 1.05f},
                                  {sx * 1.3f, 0.0f, sz * 1.1f}};
        Transform* prev = nullptr;
        for (int j = 0; j < 4; ++j) {
            Transform* joint = Pivot(*t, "Joint", joints[j]);
            // Joints 1 and 2 hold bones reaching back, about 0.80 and 0.95 long. Joint 0 holds
            // none, and the last segment is left to joint 2.
            if (prev && j < 3) {
                // Each inner joint carries the bone back to the joint before it (bones run along x).
                const float len = Vector3::Distance(joints[j], joints[j - 1]);
                horse->mainRenderers.emplace_back(Part(*joint, "Bone", {-len / 2, 0, 0}, {len, 0.13f, 0.13f}));
            }
            // Joint 2 also holds the shin, about 0.85 long, reaching forward along +x to the foot,
            // so the last joint carries only the hoof.
            if (j == 2) {
                const float len = Vector3::Distance(joints[3], joints[2]);
                horse->mainRenderers.emplace_back(Part(*joint, "Shin", {len / 2, 0, 0}, {len, 0.11f, 0.11f}));
            }
            if (j == 3) Part(*joint, "Hoof", {0, 0.06f, 0}, {0.22f, 0.12f, 0.26f});
            leg->leg.emplace_back(joint);
            prev = joint;
        }
        leg->kneeT = leg->leg[1];
        // The sign follows the side, so left and right knees get mirrored values.
        leg->properKneeRotation = {0, 0, sx > 0 ? 1.0f : -1.0f};
        // Target and foot start at the same floor point under the last joint but are separate
        // transforms, so either can move without the other.
        Transform* target = Pivot(*t, "Leg Target", {joints[3].x, 0, joints[3].z});
        Transform* foot = Pivot(*t, "Foot", {joints[3].x, 0, joints[3].z});
        leg->mainT = Ref<Transform>(target);
        leg->legEndPosT = Ref<Transform>(foot);
        leg->legEndPosAdjustT = Ref<Transform>(Pivot(*foot, "Hoof Pose", {}));
        auto* source = legGo->AddComponent<AudioSource>();
        source->spatialBlend = 1;
        source->minDistance = 2;
        leg->stepSource = Ref<AudioSource>(source);
        leg->stepAudio = steps;
        *slots[i] = Ref<SpiderHorseLeg>(leg);
    }
    Neighs(*horse);
    root->SetActive(true);
    return horse;
}

// Both horses share one holder and so wake in the same frame. The normal horse is placed 0.1 up to
// match the underside of its collider; the spider horse's root is at floor level.
void BuildEntranceHorses(Transform& hallRoot) {
    WakeWhenStill* holder = HorseHolder(hallRoot);
    Transform& t = *holder->transform();
    Sleep(*holder, *BuildNormalHorse(t, {-4.5f, 0.1f, -4}, 90));
    Sleep(*holder, *BuildSpiderHorse(t, {-4.5f, 0, 4.5f}, 90));
}

// The holder is part of the template, so each cloned room carries its own and waits for its own
// position to settle.
void BuildSpecialRoomHorses(Transform& specialRoomRoot) {
    WakeWhenStill* holder = HorseHolder(specialRoomRoot);
    Transform& t = *holder->transform();
    Sleep(*holder, *BuildNormalHorse(t, {8.5f, 0.1f, -3}, 0));
    // Close to a wall, which its legs find and climb.
    Sleep(*holder, *BuildSpiderHorse(t, {-3, 0, -9}, 180));
}

}  // namespace game
