#!/usr/bin/env python3
"""Writes assets/Prefabs/Enemy/Enemy.prefab.json: the humanoid's body, bone for bone, with
the enemy's components on it and a ragdoll on its bones (a rigid body, a collider and an
EnemyPointer on each part). Run it after changing Prefabs/Characters/Humanoid; change the
parts, joints and enemy tuning here rather than in the written file.

    python3 tools/enemy_body.py
"""
import json, os, re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
src = open(os.path.join(ROOT, 'assets/Prefabs/Characters/Humanoid.prefab.json')).read()
src = re.sub(r'//[^\n]*', '', src)
h = json.loads(src)

# body parts: bone path -> (rigidbody, collider, pullPart)
def cap(center, r, hgt, d="Y"):
    return {"type": "CapsuleCollider", "direction": d, "center": center, "radius": r, "height": hgt, "enabled": False}
parts = {
  "Hips": (10.0, {"type": "BoxCollider", "center": [0, 0.04, 0], "size": [0.42, 0.24, 0.34], "enabled": False}, True),
  "Hips/Spine": (10.0, {"type": "BoxCollider", "center": [0, 0.19, 0], "size": [0.48, 0.34, 0.38], "enabled": False}, True),
  "Hips/Spine/Chest/Neck/Head": (4.0, {"type": "SphereCollider", "center": [0, 0.2, 0], "radius": 0.23, "enabled": False}, False),
  "Hips/Spine/Chest/LeftUpperArm": (2.0, cap([0, -0.1, 0], 0.07, 0.28), True),
  "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm": (1.5, cap([0, -0.13, 0], 0.07, 0.34), True),
  "Hips/Spine/Chest/RightUpperArm": (2.0, cap([0, -0.1, 0], 0.07, 0.28), True),
  "Hips/Spine/Chest/RightUpperArm/RightLowerArm": (1.5, cap([0, -0.13, 0], 0.07, 0.34), True),
  "Hips/LeftUpperLeg": (3.0, cap([0, -0.15, 0], 0.1, 0.34), True),
  "Hips/LeftUpperLeg/LeftLowerLeg": (2.0, cap([0, -0.2, 0.02], 0.09, 0.44), True),
  "Hips/RightUpperLeg": (3.0, cap([0, -0.15, 0], 0.1, 0.34), True),
  "Hips/RightUpperLeg/RightLowerLeg": (2.0, cap([0, -0.2, 0.02], 0.09, 0.44), True),
}
joints = {
  "Hips": {},
  "Hips/Spine": {"joint": "ConeTwist", "axis": [0, 1, 0], "swing1": 25, "swing2": 25, "twist": 20},
  "Hips/Spine/Chest/Neck/Head": {"joint": "ConeTwist", "axis": [0, 1, 0], "swing1": 40, "swing2": 40, "twist": 45},
  "Hips/Spine/Chest/LeftUpperArm": {"joint": "ConeTwist", "axis": [0, -1, 0], "swing1": 70, "swing2": 70, "twist": 45},
  "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm": {"joint": "Hinge", "axis": [1, 0, 0], "lowAngle": -5, "highAngle": 130},
  "Hips/Spine/Chest/RightUpperArm": {"joint": "ConeTwist", "axis": [0, -1, 0], "swing1": 70, "swing2": 70, "twist": 45},
  "Hips/Spine/Chest/RightUpperArm/RightLowerArm": {"joint": "Hinge", "axis": [1, 0, 0], "lowAngle": -5, "highAngle": 130},
  "Hips/LeftUpperLeg": {"joint": "ConeTwist", "axis": [0, -1, 0], "swing1": 60, "swing2": 30, "twist": 20},
  "Hips/LeftUpperLeg/LeftLowerLeg": {"joint": "Hinge", "axis": [1, 0, 0], "lowAngle": -130, "highAngle": 5},
  "Hips/RightUpperLeg": {"joint": "ConeTwist", "axis": [0, -1, 0], "swing1": 60, "swing2": 30, "twist": 20},
  "Hips/RightUpperLeg/RightLowerLeg": {"joint": "Hinge", "axis": [1, 0, 0], "lowAngle": -130, "highAngle": 5},
}
BODY = "Puppet/Body/"
def walk(node, path):
    p = path + node["name"] if path is not None else None
    if p in parts:
        mass, col, pull = parts[p]
        comps = node.setdefault("components", [])
        comps += [{"type": "Rigidbody", "mass": mass, "angularDrag": 3, "isKinematic": True}, col,
                  {"type": "EnemyPointer", "pullPart": pull}]
    if p == "Hips/Spine":
        node["children"].append({"name": "CenterPosition", "position": [0, 0.12, 0]})
    for c in node.get("children", []):
        walk(c, (p + "/") if p is not None else "")
for c in h["children"]:
    walk(c, "")

def fix(v):
    if isinstance(v, str) and v.startswith("@"):
        return "@" + BODY + v[1:]
    if isinstance(v, dict): return {k: fix(x) for k, x in v.items()}
    if isinstance(v, list): return [fix(x) for x in v]
    return v

comps = h["components"]
out_comps = [
  {"type": "Rigidbody", "mass": 3.0, "constraints": ["PositionZ", "Rotation"]},
  {"type": "CapsuleCollider", "center": [0, 0.8, 0], "radius": 0.32, "height": 1.6, "friction": 0.0},
]
for c in comps:
    c = fix(c)
    if c["type"] == "AnimationEventController": continue
    if c["type"] == "SkinnedMeshRenderer":
        c["material"] = "res:Materials/SkinRed"
        c["enabled"] = False
    out_comps.append(c)
out_comps += [
  {"type": "CharMovement", "isPlayer": False, "defaultMoveSpeed": 5.0},
  {"type": "Enemy", "jumpAttackDistance": 5, "jumpAttackTotalDuration": 2, "jumpAttackFlyDuration": 0.8,
   "attackDistance": 1.3, "centerPosition": "@" + BODY + "Hips/Spine/CenterPosition",
   "snapTarget": "@" + BODY + "Hips", "ragdoll": "@" + BODY + "Rig"},
]
muscles = []
for p, j in joints.items():
    m = {"node": "@" + BODY + p}; m.update(j); muscles.append(m)
body = {"name": "Body", "tag": "Enemy", "components": out_comps,
        "children": [fix(c) for c in h["children"]] + [
            {"name": "Rig", "active": False, "components": [
                {"type": "Ragdoll", "state": "Alive", "blendTime": 0.3, "ignoreCollider": "@Puppet/Body",
                 "muscles": muscles}]}]}
root = {"name": "Enemy", "children": [{"name": "Puppet", "children": [body]}]}

def dump(o, ind=0):
    # compact: leaf objects on one line
    s = json.dumps(o, separators=(", ", ": "))
    if len(s) + ind <= 118: return s
    pad = " " * (ind + 2)
    if isinstance(o, dict):
        items = [pad + json.dumps(k) + ": " + dump(v, ind + 2) for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * ind + "}"
    if isinstance(o, list):
        items = [pad + dump(v, ind + 2) for v in o]
        return "[\n" + ",\n".join(items) + "\n" + " " * ind + "]"
    return s
header = """// An enemy. The root holds "Puppet", which holds the body object "Body": Enemy,
// CharMovement, CharAnimator and the animator, the capsule and its rigid body, and the
// character's bones (the humanoid's, bone for bone). The bones of the torso, head and
// limbs are the parts of the ragdoll on "Body/Rig" (switched on once the enemy has its
// size): each has a kinematic rigid body, a collider and an EnemyPointer (the sphere
// pulls torso and limbs). While alive the parts follow the animation with their
// colliders off; limp, the colliders are on and the parts carry the bones. "CenterPosition" (a leaf under the spine)
// is what the off-screen arrow tracks; "Hips" is the part the body follows while limp.
// The skin starts hidden: the enemy shows it, in its type's colour, once set up.
"""
open(os.path.join(ROOT, 'assets/Prefabs/Enemy/Enemy.prefab.json'), 'w').write(header + dump(root) + "\n")
