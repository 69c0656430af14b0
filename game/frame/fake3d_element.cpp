// Crossed-sprite fake depth.
#include "game/frame/fake3d_element.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/frame/player_body.h"

namespace game {

// Replaces the object's own sprite with two copies made beside it, under the same parent or at the
// scene's root. As siblings they do not follow later moves of this object, and sprite and colour
// are taken over once, here.
void Fake3dElement::Awake() {
    auto* own = GetComponent<engine::SpriteRenderer>();
    if (!own) {
        engine::Log::Warning("Fake3dElement needs a sprite renderer: " + gameObject()->name);
        return;
    }
    engine::Transform* me = transform();
    auto makeCopy = [&](const char* suffix) {
        engine::GameObject* go = me->parent() ? engine::GameObject::Create(gameObject()->name + suffix, me->parent())
                                              : engine::GameObject::Create(gameObject()->name + suffix, gameObject()->scene());
        go->layer = gameObject()->layer;
        go->transform()->SetPositionAndRotation(me->position(), me->rotation());
        go->transform()->SetLocalScale(me->localScale());
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->sortingOrder = 1;
        r->sprite = own->sprite;
        r->color = own->color;
        return go;
    };
    engine::GameObject* a = makeCopy(" nonRotated");
    engine::GameObject* b = makeCopy(" rotated");
    b->transform()->Rotate(engine::Vector3::Up(), 90, true);
    regularCopy = engine::Ref<engine::GameObject>(a);
    regularCopyT = engine::Ref<engine::Transform>(a->transform());
    ninetyDegreeCopy = engine::Ref<engine::GameObject>(b);
    sr1 = engine::Ref<engine::SpriteRenderer>(a->GetComponent<engine::SpriteRenderer>());
    sr2 = engine::Ref<engine::SpriteRenderer>(b->GetComponent<engine::SpriteRenderer>());
    // Disabled last, since the copies read their sprite and colour from it; left on, it would draw
    // over the face-on copy.
    own->SetEnabled(false);
}

void Fake3dElement::Update() {
    engine::Transform* player = PlayerBody::Current();
    if (!player || !regularCopyT || !ninetyDegreeCopy) return;
    // Measured from the regular copy's transform, which serves as the reference even while that
    // copy is hidden.
    engine::Vector3 toPlayer = player->position() - regularCopyT->position();
    if (toPlayer.SqrMagnitude() >= NEAR_SQR_DISTANCE) return;
    float a = engine::Vector3::Angle(regularCopyT->forward(), toPlayer);
    // The angle runs from 0 to 180, and front and back count alike: 30 gives c = 150 and 170 gives
    // c = 10, both face-on, while 90 gives c = 90 and picks the crossed copy.
    float c = std::fabs(a - 180.0f);
    bool faceOn = c > 135.0f || c < 45.0f;
    regularCopy->SetActive(faceOn);
    ninetyDegreeCopy->SetActive(!faceOn);
}

}  // namespace game
