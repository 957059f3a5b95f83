#!/usr/bin/env python3
# Writes the character's body clips (assets/Animations/Character/*.anim.json) from the
# key poses below. Run it after changing a pose, then look at the result with
# build/dev/contact_sheet and run the character tests:
#
#   python3 tools/character_clips.py [CLIP...]     (default: every clip made here)
#
# A pose gives each bone its Euler angles (x, y, z) in degrees, as the clips store them
# (about X, negative swings a limb forward and positive bends a knee back or leans the
# spine forward; about Z the arms spread) and the hips a position. Feet listed in a pose's 'ik' stay flat on the floor at the
# given forward distance: the legs are solved for them. Clips written with emit() are
# baked at 20 keys a second for linear playback: each stretch between key poses eases
# in and out, planted feet stay planted, and nothing dips below the floor. Blink and
# Dance4 are written by hand.
import math
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'Animations', 'Character')
BONES = ['Hips','Spine','Chest','Neck','Head','LeftUpperArm','LeftLowerArm','LeftHand','RightUpperArm','RightLowerArm','RightHand',
         'LeftUpperLeg','LeftLowerLeg','LeftFoot','RightUpperLeg','RightLowerLeg','RightFoot']

def R(p, deg):
    t = math.radians(deg); y, z = p
    return (y*math.cos(t) - z*math.sin(t), y*math.sin(t) + z*math.cos(t))

def add(a, b): return (a[0]+b[0], a[1]+b[1])

def ellipse(c, ry, rz, n=24):
    return [(c[0] + ry*math.cos(2*math.pi*i/n), c[1] + rz*math.sin(2*math.pi*i/n)) for i in range(n)]

FOOT_SHAPE = ellipse((-0.015, 0.05), 0.065, 0.15)

def foot_points(p, side):
    """World (y, z) of the anchor and of the sole outline for one leg (sagittal plane, X angles only)."""
    hx = p['Hips'][0]
    a = p[side+'UpperLeg'][0]; b = p[side+'LowerLeg'][0]; f = p[side+'Foot'][0]
    hp = p.get('pos', (0, 0.72, 0))
    def chain(local):
        q = R(local, f); q = add(q, (-0.28, 0)); q = R(q, b); q = add(q, (-0.30, 0)); q = R(q, a)
        q = add(q, (-0.06, 0)); q = R(q, hx)
        return (hp[1] + q[0], hp[2] + q[1])
    return chain((-0.08, 0.05)), [chain(s) for s in FOOT_SHAPE]

def lowest_foot(p, sides=('Left', 'Right')):
    return min(min(y for y, _ in foot_points(p, s)[1]) for s in sides)

def pose(base=None, **kw):
    p = {b: (0, 0, 0) for b in BONES}
    p['pos'] = (0, 0.72, 0)
    if base: p.update(base)
    for k, v in kw.items():
        p[k] = tuple(v) if not isinstance(v, (int, float)) else (v, 0, 0)
    return p

def plant(p, sides=('Left', 'Right'), lift=0.0):
    """Moves the hips up or down so that the lowest sole of `sides` touches the floor (plus lift)."""
    p = dict(p)
    x, y, z = p['pos']
    low = lowest_foot(p, sides)
    p['pos'] = (x, round(y - low + lift, 4), z)
    return p

def mirror(p):
    """Left and right swapped (X stays, Y and Z rotations flip)."""
    q = dict(p)
    for b in BONES:
        if b.startswith('Left'):
            o = 'Right' + b[4:]
            l, r = p[b], p[o]
            q[o] = (l[0], -l[1], -l[2]); q[b] = (r[0], -r[1], -r[2])
        elif not b.startswith('Right'):
            v = p[b]; q[b] = (v[0], -v[1], -v[2])
    x, y, z = p['pos']; q['pos'] = (-x, y, z)
    return q

def fmt(v):
    v = round(v, 3)
    if v == int(v): return str(int(v))
    return ('%.3f' % v).rstrip('0').rstrip('.')

def write(name, length, loop, keys, events=(), interpolation='smooth'):
    """keys: list of (time, pose). Writes a track for every bone that moves or is not at rest."""
    lines = ['{']
    lines.append('  "length": %s,' % fmt(length))
    lines.append('  "loop": %s,' % ('true' if loop else 'false'))
    lines.append('  "interpolation": "%s",' % interpolation)
    lines.append('  "tracks": {')
    tracks = []
    for b in BONES:
        rot = [(t, p[b]) for t, p in keys]
        has_rot = any(any(abs(c) > 1e-6 for c in v) for _, v in rot)
        parts = []
        if b == 'Hips':
            parts.append('"position": [%s]' % ', '.join('[%s, %s, %s, %s]' % (fmt(t), *map(fmt, p['pos'])) for t, p in keys))
        if has_rot:
            parts.append('"rotation": [%s]' % ', '.join('[%s, %s, %s, %s]' % (fmt(t), *map(fmt, v)) for t, v in rot))
        if parts:
            tracks.append('    "%s": {%s}' % (b, ', '.join(parts)))
    lines.append(',\n'.join(tracks))
    lines.append('  }' + (',' if events else ''))
    if events:
        lines.append('  "events": [')
        ev = []
        for t, n, i in events:
            ev.append('    {"time": %s, "name": "%s"%s}' % (fmt(t), n, (', "int": %d' % i) if i is not None else ''))
        lines.append(',\n'.join(ev))
        lines.append('  ]')
    lines.append('}')
    text = '\n'.join(lines) + '\n'
    open(os.path.join(OUT, name + '.anim.json'), 'w').write(text)

# ---- whole-body forward kinematics (3D), for the lowest point of the skin ----
def mat_rx(d):
    t = math.radians(d); c, s = math.cos(t), math.sin(t)
    return [[1, 0, 0], [0, c, -s], [0, s, c]]
def mat_ry(d):
    t = math.radians(d); c, s = math.cos(t), math.sin(t)
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
def mat_rz(d):
    t = math.radians(d); c, s = math.cos(t), math.sin(t)
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]
def mm(a, b): return [[sum(a[i][k]*b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
def mv(a, v): return [sum(a[i][k]*v[k] for k in range(3)) for i in range(3)]
def euler(e): return mm(mat_ry(e[1]), mm(mat_rx(e[0]), mat_rz(e[2])))

# The bones and skin parts of Prefabs/Characters/Humanoid: keep them in step with it.
PARENT = {'Spine': 'Hips', 'Chest': 'Spine', 'Neck': 'Chest', 'Head': 'Neck',
          'LeftUpperArm': 'Chest', 'LeftLowerArm': 'LeftUpperArm', 'LeftHand': 'LeftLowerArm',
          'RightUpperArm': 'Chest', 'RightLowerArm': 'RightUpperArm', 'RightHand': 'RightLowerArm',
          'LeftUpperLeg': 'Hips', 'LeftLowerLeg': 'LeftUpperLeg', 'LeftFoot': 'LeftLowerLeg',
          'RightUpperLeg': 'Hips', 'RightLowerLeg': 'RightUpperLeg', 'RightFoot': 'RightLowerLeg'}
OFFSET = {'Spine': (0, 0.10, 0), 'Chest': (0, 0.18, 0), 'Neck': (0, 0.14, 0), 'Head': (0, 0.04, 0),
          'LeftUpperArm': (-0.25, 0.10, 0), 'LeftLowerArm': (0, -0.22, 0), 'LeftHand': (0, -0.20, 0),
          'RightUpperArm': (0.25, 0.10, 0), 'RightLowerArm': (0, -0.22, 0), 'RightHand': (0, -0.20, 0),
          'LeftUpperLeg': (-0.12, -0.06, 0), 'LeftLowerLeg': (0, -0.30, 0), 'LeftFoot': (0, -0.28, 0),
          'RightUpperLeg': (0.12, -0.06, 0), 'RightLowerLeg': (0, -0.30, 0), 'RightFoot': (0, -0.28, 0)}
# (bone, centre, radii x y z, capsule half-length of its straight part along y)
PARTS = [('Hips', (0, 0.05, 0), (0.23, 0.15, 0.2), 0), ('Spine', (0, 0.11, 0), (0.26, 0.155, 0.22), 0.155),
         ('Head', (0, 0.2, 0), (0.25, 0.23, 0.23), 0)]
for s in ('Left', 'Right'):
    PARTS += [(s+'UpperArm', (0, -0.1, 0), (0.075, 0.065, 0.075), 0.065), (s+'LowerArm', (0, -0.09, 0), (0.07, 0.06, 0.07), 0.06),
              (s+'Hand', (0, -0.05, 0), (0.085, 0.09, 0.085), 0),
              (s+'UpperLeg', (0, -0.14, 0), (0.11, 0.085, 0.11), 0.085), (s+'LowerLeg', (0, -0.13, 0), (0.1, 0.08, 0.1), 0.08),
              (s+'Foot', (0, -0.015, 0.05), (0.1, 0.065, 0.15), 0)]
def _surface(centre, r, half, n=10):
    pts = []
    for i in range(n + 1):
        th = math.pi * i / n
        for j in range(2 * n):
            ph = math.pi * j / n
            x, y, z = math.sin(th)*math.cos(ph), math.cos(th), math.sin(th)*math.sin(ph)
            off = half if y >= 0 else -half
            pts.append((centre[0] + r[0]*x, centre[1] + r[1]*y + off, centre[2] + r[2]*z))
    return pts
SURF = {b: _surface(c, r, h) for b, c, r, h in PARTS}

def world(p):
    frames = {'Hips': (euler(p['Hips']), list(p['pos']))}
    for b in BONES[1:]:
        pr, pp = frames[PARENT[b]]
        o = mv(pr, OFFSET[b])
        frames[b] = (mm(pr, euler(p[b])), [pp[i] + o[i] for i in range(3)])
    return frames

def lowest(p):
    f = world(p)
    low = 1e9
    for b, pts in SURF.items():
        r, t = f[b]
        for q in pts:
            low = min(low, mv(r, q)[1] + t[1])
    return low

def ground(p, lift=0.0):
    """Moves the hips up or down so the lowest point of the whole body touches the floor."""
    p = dict(p); x, y, z = p['pos']
    p['pos'] = (x, round(y - lowest(p) + lift, 4), z)
    return p

# ---- two-bone leg IK in the side plane ----
L1, L2 = 0.30, 0.28
def ik(p):
    """Sets the legs of every side in p['ik'] (side -> anchor z on the floor) so that the flat
    foot's anchor rests there (hips position and X rotation as posed)."""
    p = dict(p)
    hx = p['Hips'][0]
    hy, hz = p['pos'][1], p['pos'][2]
    for side, z in p.get('ik', {}).items():
        hip = R((-0.06, 0), hx); hip = (hy + hip[0], hz + hip[1])
        foot = (0.08, z - 0.05)
        dy, dz = foot[0] - hip[0], foot[1] - hip[1]
        d = math.hypot(dy, dz)
        d = min(d, L1 + L2 - 1e-4)
        phi = math.degrees(math.atan2(-dz, -dy))
        alpha = math.degrees(math.acos(max(-1, min(1, (L1*L1 + d*d - L2*L2) / (2*L1*d)))))
        inner = math.degrees(math.acos(max(-1, min(1, (L1*L1 + L2*L2 - d*d) / (2*L1*L2)))))
        a = phi - alpha
        b = 180 - inner
        keep = p[side + 'UpperLeg']
        p[side + 'UpperLeg'] = (round(a - hx, 2), keep[1], keep[2])
        p[side + 'LowerLeg'] = (round(b, 2), 0, 0)
        p[side + 'Foot'] = (round(-(a + b), 2), 0, 0)
    return p

def unsink(p):
    low = lowest(p)
    if low < 0:
        p = dict(p); x, y, z = p['pos']; p['pos'] = (x, round(y - low, 4), z)
    return p

def lerp_pose(a, b, t):
    q = {}
    for k in BONES:
        q[k] = tuple(a[k][i] + (b[k][i] - a[k][i]) * t for i in range(3))
    q['pos'] = tuple(a['pos'][i] + (b['pos'][i] - a['pos'][i]) * t for i in range(3))
    ia, ib = a.get('ik', {}), b.get('ik', {})
    q['ik'] = {s: ia[s] + (ib[s] - ia[s]) * t for s in ia if s in ib}
    return q

def bake(keys, length, loop, rate=20, fix=True):
    """Dense keys for linear playback: each authored segment eased in and out (as the
    engine's smooth keys are), feet held by IK where both ends plant them, nothing below the floor."""
    keys = [(t, ik(p)) for t, p in keys]
    seg = list(zip(keys, keys[1:]))
    if loop:
        seg.append((keys[-1], (length, keys[0][1])))
    out = []
    for (t0, a), (t1, b) in seg:
        n = max(1, int(round((t1 - t0) * rate)))
        for i in range(n):
            u = i / n
            s = u * u * (3 - 2 * u)
            q = ik(lerp_pose(a, b, s)) if i else a
            if fix: q = unsink(q)
            out.append((round(t0 + (t1 - t0) * u, 4), q))
    if not loop:
        q = keys[-1][1]
        out.append((keys[-1][0], unsink(q) if fix else q))
    return out


# ---- the clips ----

REST_Z = 0.05  # anchor z under a standing hip

def feet(p, l=REST_Z, r=REST_Z, sides=('Left', 'Right')):
    p = dict(p); p['ik'] = {s: (l if s == 'Left' else r) for s in sides}
    return ik(p)

ARMS_REST = dict(LeftUpperArm=(4, 0, -7), LeftLowerArm=(-12, 0, 0), RightUpperArm=(4, 0, 7), RightLowerArm=(-12, 0, 0))
def stand(hy=0.72, **kw):
    return feet(pose(ARMS_REST, pos=(0, hy, 0), **kw))

def emit(name, length, loop, keys, events=(), rate=20):
    write(name, length, loop, bake(keys, length, loop, rate), events=events, interpolation='linear')

def main_menu_idle():
    keys = []
    base = dict(Hips=(0, 6, 3), Spine=(0, 4, -2), Chest=(-3, 6, -3),
                LeftUpperArm=(18, 0, -38), LeftLowerArm=(-105, 0, 0), LeftHand=(0, 0, -20),
                LeftUpperLeg=(-3, 0, -3), LeftLowerLeg=(6, 0, 0), LeftFoot=(-3, 0, 3),
                RightUpperLeg=(3, 0, 4), RightLowerLeg=(2, 0, 0), RightFoot=(0, 0, -4))
    for i in range(8):
        up = i % 2 == 0
        head = (-8, 22, 8) if i < 4 else (-5, 14, -4)
        p = pose(base, Head=head, RightUpperArm=(-8, 0, 148 if up else 152),
                 RightLowerArm=(-38 if up else 8, 0, 22 if up else -18), RightHand=(0, 0, 14 if up else -14),
                 pos=(0, 0.725, 0))
        keys.append((i * 0.375, p))
    write('MainMenuIdle', 3, True, keys)

def idle():
    k1 = stand(0.708, Spine=(1, 0, 0), Chest=(4, 0, 0), Head=(-3, 0, 0),
               LeftUpperArm=(0, 0, -10), LeftLowerArm=(-17, 0, 0), RightUpperArm=(0, 0, 10), RightLowerArm=(-17, 0, 0))
    write('Idle', 2, True, [(0, stand()), (1, k1)])

CAST_L, CAST_R = 0.2, -0.14  # split stance
def cast_pose(s=0, hy=0.685):
    return feet(pose(Spine=(-9, 0, 0), Chest=(-6, 0, 0), Head=(-20 + s, 0, 0),
                     LeftUpperArm=(-168 + 3*s, 0, -30 - 3*s), LeftLowerArm=(-8, 0, 0), LeftHand=(-20, 0, 10),
                     RightUpperArm=(-168 - 3*s, 0, 30 - 3*s), RightLowerArm=(-8, 0, 0), RightHand=(-20, 0, -10),
                     pos=(0, hy, 0)), CAST_L, CAST_R)
def start_casting():
    keys = []
    for i in range(8):
        s = 1 if i % 2 == 0 else -1
        keys.append((i * 0.125, cast_pose(s, 0.685 + (0.008 if i % 4 == 0 else -0.004))))
    write('StartCasting', 1, True, keys)

def finish_casting():
    k0 = cast_pose()
    k05 = feet(pose(Spine=(-14, 0, 0), Chest=(-8, 0, 0), Head=(-18, 0, 0),
                    LeftUpperArm=(-178, 0, -18), LeftLowerArm=(-30, 0, 0), RightUpperArm=(-178, 0, 18), RightLowerArm=(-30, 0, 0),
                    pos=(0, 0.69, -0.02)), CAST_L, CAST_R)
    k1 = feet(pose(Spine=(22, 0, 0), Chest=(8, 0, 0), Head=(-8, 0, 0),
                   LeftUpperArm=(-96, 0, 6), LeftLowerArm=(-2, 0, 0), LeftHand=(-30, 0, 0),
                   RightUpperArm=(-96, 0, -6), RightLowerArm=(-2, 0, 0), RightHand=(-30, 0, 0),
                   pos=(0, 0.62, 0.08)), CAST_L + 0.08, CAST_R)
    k2 = feet(pose(Spine=(26, 0, 0), Chest=(10, 0, 0), Head=(-4, 0, 0),
                   LeftUpperArm=(-70, 0, -4), LeftLowerArm=(-8, 0, 0), LeftHand=(10, 0, 0),
                   RightUpperArm=(-70, 0, 4), RightLowerArm=(-8, 0, 0), RightHand=(10, 0, 0),
                   pos=(0, 0.625, 0.08)), CAST_L + 0.08, CAST_R)
    k3 = stand(0.715, Spine=(4, 0, 0))
    emit('FinishCasting', 0.6, False, [(0, k0), (0.06, k05), (0.16, k1), (0.34, k2), (0.6, k3)])

def get_hit():
    k1 = pose(Spine=(-26, 0, 0), Chest=(-12, 0, 0), Neck=(-10, 0, 0), Head=(-22, 0, 12),
              LeftUpperArm=(-85, 0, -36), LeftLowerArm=(-30, 0, 0), RightUpperArm=(-70, 0, 42), RightLowerArm=(-45, 0, 0),
              LeftUpperLeg=(-32, 0, 0), LeftLowerLeg=(55, 0, 0), LeftFoot=(-10, 0, 0), pos=(0, 0.69, -0.1))
    k1 = feet(k1, r=REST_Z - 0.06, sides=('Right',))
    k2 = feet(pose(Spine=(-14, 0, 0), Chest=(-6, 0, 0), Head=(-8, 0, -10),
                   LeftUpperArm=(-45, 0, -26), LeftLowerArm=(-35, 0, 0), RightUpperArm=(-40, 0, 26), RightLowerArm=(-35, 0, 0),
                   pos=(0, 0.68, -0.06)), 0.1, REST_Z - 0.06)
    k15 = feet(pose(Spine=(-22, 0, 0), Chest=(-10, 0, 0), Neck=(-6, 0, 0), Head=(-16, 0, 6),
                    LeftUpperArm=(-75, 0, -34), LeftLowerArm=(-34, 0, 0), RightUpperArm=(-62, 0, 38), RightLowerArm=(-45, 0, 0),
                    pos=(0, 0.68, -0.1)), 0.14, REST_Z - 0.06)
    emit('GetHit', 0.9, False, [(0, stand()), (0.08, k1), (0.3, k15), (0.6, k2), (0.9, stand(0.718))])

def crouch_pose(rock):
    return feet(pose(Spine=(32 - 4*rock, 0, 0), Chest=(8, 0, 0), Head=(-32 + 3*rock, 0, 0),
                     LeftUpperArm=(62 + 10*rock, 0, -10), LeftLowerArm=(-20 - 4*rock, 0, 0),
                     RightUpperArm=(62 + 10*rock, 0, 10), RightLowerArm=(-20 - 4*rock, 0, 0),
                     pos=(0, round(0.44 + 0.03 * rock, 3), -0.04)), 0.1, 0.1)
def jump_start():
    write('JumpStart', 0.8, True, [(0, crouch_pose(0)), (0.4, crouch_pose(1))])

def jump_attack():
    k0 = crouch_pose(0)
    k05 = feet(pose(Spine=(18, 0, 0), Chest=(4, 0, 0), Head=(-24, 0, 0),
                    LeftUpperArm=(-40, 0, -10), LeftLowerArm=(-15, 0, 0), RightUpperArm=(-40, 0, 10), RightLowerArm=(-15, 0, 0),
                    pos=(0, 0.62, 0)), 0.1, 0.1)
    k1 = ground(pose(Spine=(-4, 0, 0), Head=(-16, 0, 0),
                     LeftUpperArm=(-165, 0, -12), LeftLowerArm=(-10, 0, 0), RightUpperArm=(-165, 0, 12), RightLowerArm=(-10, 0, 0),
                     LeftUpperLeg=(12, 0, 0), LeftLowerLeg=(12, 0, 0), LeftFoot=(42, 0, 0),
                     RightUpperLeg=(16, 0, 0), RightLowerLeg=(14, 0, 0), RightFoot=(42, 0, 0), pos=(0, 0.8, 0.05)), lift=0.01)
    k2 = pose(Spine=(-14, 0, 0), Head=(-10, 0, 0),
              LeftUpperArm=(-178, 0, -14), LeftLowerArm=(-50, 0, 0), RightUpperArm=(-178, 0, 14), RightLowerArm=(-50, 0, 0),
              LeftUpperLeg=(-70, 0, 0), LeftLowerLeg=(105, 0, 0), LeftFoot=(10, 0, 0),
              RightUpperLeg=(-50, 0, 0), RightLowerLeg=(95, 0, 0), RightFoot=(12, 0, 0), pos=(0, 1.02, 0))
    k3 = pose(Spine=(-16, 0, 0), Head=(-8, 0, 0),
              LeftUpperArm=(-176, 0, -10), LeftLowerArm=(-62, 0, 0), RightUpperArm=(-176, 0, 10), RightLowerArm=(-62, 0, 0),
              LeftUpperLeg=(-30, 0, 0), LeftLowerLeg=(40, 0, 0), LeftFoot=(10, 0, 0),
              RightUpperLeg=(-24, 0, 0), RightLowerLeg=(34, 0, 0), RightFoot=(10, 0, 0), pos=(0, 0.9, 0))
    k4 = feet(pose(Spine=(38, 0, 0), Chest=(10, 0, 0), Head=(-18, 0, 0),
                   LeftUpperArm=(-48, 0, -18), LeftLowerArm=(-5, 0, 0), RightUpperArm=(-48, 0, 18), RightLowerArm=(-5, 0, 0),
                   pos=(0, 0.46, 0.05)), 0.12, 0.12)
    keys = [(0, k0), (0.07, k05), (0.15, k1), (0.5, k2), (0.85, k3), (0.95, k4), (1.3, stand(0.712))]
    emit('JumpAttack', 1.3, False, keys, events=[(0.15, 'JumpAttackStarted', None), (0.95, 'JumpAttackEnded', None)])

def jump():
    k0 = feet(pose(Spine=(18, 0, 0), Head=(-10, 0, 0),
                   LeftUpperArm=(40, 0, -10), LeftLowerArm=(-20, 0, 0), RightUpperArm=(40, 0, 10), RightLowerArm=(-20, 0, 0),
                   pos=(0, 0.6, 0)), 0.1, 0.1)
    k1 = pose(Spine=(-6, 0, 0), Head=(-16, 0, 0),
              LeftUpperArm=(-165, 0, -16), LeftLowerArm=(-15, 0, 0), RightUpperArm=(-165, 0, 16), RightLowerArm=(-15, 0, 0),
              LeftUpperLeg=(-78, 0, 0), LeftLowerLeg=(108, 0, 0), LeftFoot=(12, 0, 0),
              RightUpperLeg=(-50, 0, 0), RightLowerLeg=(92, 0, 0), RightFoot=(10, 0, 0), pos=(0, 0.84, 0))
    k2 = pose(Spine=(-2, 0, 0), Head=(-10, 0, 0),
              LeftUpperArm=(-142, 0, -26), LeftLowerArm=(-20, 0, 0), RightUpperArm=(-120, 0, 26), RightLowerArm=(-30, 0, 0),
              LeftUpperLeg=(-48, 0, 0), LeftLowerLeg=(52, 0, 0), LeftFoot=(5, 0, 0),
              RightUpperLeg=(14, 0, 0), RightLowerLeg=(40, 0, 0), RightFoot=(15, 0, 0), pos=(0, 0.82, 0))
    write('Jump', 0.55, False, [(0, k0), (0.2, k1), (0.55, k2)])

def get_up():
    k0 = ground(pose(Hips=(-88, 0, 0), Head=(8, 0, 0), LeftUpperArm=(-10, 0, -62), LeftLowerArm=(-10, 0, 0),
                     RightUpperArm=(-10, 0, 62), RightLowerArm=(-10, 0, 0), LeftUpperLeg=(-6, 0, 0), LeftLowerLeg=(10, 0, 0),
                     RightUpperLeg=(-6, 0, 0), RightLowerLeg=(10, 0, 0), pos=(0, 0.3, -0.4)))
    k1 = ground(pose(Hips=(-12, 0, 0), Spine=(28, 0, 0), Chest=(6, 0, 0), Head=(4, 0, 0),
                     LeftUpperArm=(48, 0, -16), LeftLowerArm=(-8, 0, 0), RightUpperArm=(48, 0, 16), RightLowerArm=(-8, 0, 0),
                     LeftUpperLeg=(-80, 0, 0), LeftLowerLeg=(8, 0, 0), LeftFoot=(-10, 0, 0),
                     RightUpperLeg=(-80, 0, 0), RightLowerLeg=(8, 0, 0), RightFoot=(-10, 0, 0), pos=(0, 0.3, -0.12)))
    k2 = feet(pose(Spine=(40, 0, 0), Head=(-26, 0, 0),
                   LeftUpperArm=(-42, 0, -10), LeftLowerArm=(-10, 0, 0), RightUpperArm=(-42, 0, 10), RightLowerArm=(-10, 0, 0),
                   pos=(0, 0.42, -0.04)), 0.12, -0.02)
    k3 = feet(pose(ARMS_REST, Spine=(12, 0, 0), Head=(-10, 0, 0), pos=(0, 0.64, 0.0)), 0.12, 0.0)
    emit('GetUp', 1.3, False, [(0, k0), (0.4, k1), (0.75, k2), (1.0, k3), (1.3, stand(0.718))])

def death1():
    k1 = feet(pose(Spine=(-26, 0, 0), Chest=(-10, 0, 0), Head=(-26, 0, 0),
                   LeftUpperArm=(-72, 0, -26), LeftLowerArm=(-15, 0, 0), RightUpperArm=(-72, 0, 26), RightLowerArm=(-15, 0, 0),
                   pos=(0, 0.69, -0.08)), 0.12, -0.1)
    k2 = ground(pose(Hips=(-45, 0, 0), Spine=(-10, 0, 0), Head=(-12, 0, 0),
                     LeftUpperArm=(-122, 0, -42), RightUpperArm=(-122, 0, 42),
                     LeftUpperLeg=(-10, 0, 0), LeftLowerLeg=(26, 0, 0), RightUpperLeg=(4, 0, 0), RightLowerLeg=(16, 0, 0),
                     pos=(0, 0.6, -0.28)))
    flat = dict(Hips=(-90, 0, 0), Head=(10, 0, 0), LeftUpperArm=(-20, 0, -80), LeftLowerArm=(-10, 0, 0),
                RightUpperArm=(-20, 0, 80), RightLowerArm=(-10, 0, 0),
                LeftUpperLeg=(-16, 0, 0), LeftLowerLeg=(22, 0, 0), RightUpperLeg=(-6, 0, 0), RightLowerLeg=(10, 0, 0))
    k3 = ground(pose(flat, pos=(0, 0.3, -0.5)))
    k35 = ground(pose(flat, Head=(-4, 0, 0), pos=(0, 0.3, -0.5)), lift=0.04)
    k4 = ground(pose(flat, Head=(6, 0, 0), LeftUpperArm=(-20, 0, -82), RightUpperArm=(-20, 0, 82), pos=(0, 0.3, -0.5)))
    emit('Death1', 1.1, False, [(0, stand()), (0.2, k1), (0.55, k2), (0.8, k3), (0.9, k35), (1.1, k4)])

def death2():
    k1 = feet(pose(Spine=(28, 0, 0), Chest=(10, 0, 0), Head=(16, 0, 0),
                   LeftUpperArm=(-30, 0, -12), LeftLowerArm=(-60, 0, 0), RightUpperArm=(-30, 0, 12), RightLowerArm=(-60, 0, 0),
                   pos=(0, 0.64, 0.02)))
    k2 = ground(pose(Hips=(45, 0, 0), Spine=(14, 0, 0), Head=(-20, 0, 0),
                     LeftUpperArm=(-120, 0, -20), LeftLowerArm=(-10, 0, 0), RightUpperArm=(-120, 0, 20), RightLowerArm=(-10, 0, 0),
                     LeftUpperLeg=(-10, 0, 0), LeftLowerLeg=(20, 0, 0), RightUpperLeg=(-4, 0, 0), RightLowerLeg=(14, 0, 0),
                     pos=(0, 0.5, 0.22)))
    down = dict(Hips=(88, 0, 0), Head=(-12, 0, 8), LeftUpperArm=(-150, 0, -30), LeftLowerArm=(-10, 0, 0),
                RightUpperArm=(-150, 0, 30), RightLowerArm=(-10, 0, 0),
                LeftUpperLeg=(4, 0, 0), LeftLowerLeg=(20, 0, 0), LeftFoot=(30, 0, 0),
                RightUpperLeg=(-2, 0, 0), RightLowerLeg=(12, 0, 0), RightFoot=(30, 0, 0))
    k3 = ground(pose(down, pos=(0, 0.3, 0.45)))
    k4 = ground(pose(down, Head=(-6, 0, 14), pos=(0, 0.3, 0.45)))
    emit('Death2', 1.1, False, [(0, stand()), (0.25, k1), (0.6, k2), (0.85, k3), (1.1, k4)])

def death3():
    kneel = dict(LeftUpperLeg=(-4, 0, 0), LeftLowerLeg=(92, 0, 0), LeftFoot=(30, 0, 0),
                 RightUpperLeg=(2, 0, 0), RightLowerLeg=(88, 0, 0), RightFoot=(30, 0, 0))
    k05 = feet(pose(Spine=(4, 0, 0), Head=(-6, 0, 0), LeftUpperArm=(-20, 0, -20), LeftLowerArm=(-20, 0, 0),
                    RightUpperArm=(-20, 0, 20), RightLowerArm=(-20, 0, 0), pos=(0, 0.55, -0.02)), 0.16, 0.12)
    k1 = ground(pose(kneel, Spine=(6, 0, 0), Head=(-10, 0, 0), LeftUpperArm=(-30, 0, -30), LeftLowerArm=(-30, 0, 0),
                     RightUpperArm=(-30, 0, 30), RightLowerArm=(-30, 0, 0), pos=(0, 0.5, -0.04)))
    k2 = ground(pose(kneel, Spine=(10, 0, 8), Head=(18, 0, -14), LeftUpperArm=(6, 0, -12), LeftLowerArm=(-10, 0, 0),
                     RightUpperArm=(6, 0, 12), RightLowerArm=(-10, 0, 0), pos=(0, 0.5, -0.04)))
    k3 = ground(pose(kneel, Spine=(58, 0, 0), Chest=(24, 0, 0), Head=(30, 0, 0),
                     LeftUpperArm=(-20, 0, -6), LeftLowerArm=(-10, 0, 0), RightUpperArm=(-20, 0, 6), RightLowerArm=(-10, 0, 0),
                     pos=(0, 0.5, -0.1)))
    k4 = ground(pose(kneel, Spine=(66, 0, 0), Chest=(26, 0, 0), Head=(36, 0, 0),
                     LeftUpperArm=(-30, 0, -6), LeftLowerArm=(-6, 0, 0), RightUpperArm=(-30, 0, 6), RightLowerArm=(-6, 0, 0),
                     pos=(0, 0.5, -0.1)))
    emit('Death3', 1.4, False, [(0, stand()), (0.15, k05), (0.3, k1), (0.7, k2), (1.1, k3), (1.4, k4)])

def death4():
    k1 = ground(pose(Hips=(-20, 0, 0), Spine=(-30, 0, 0), Head=(-24, 0, 0),
                     LeftUpperArm=(-150, 0, -40), LeftLowerArm=(-10, 0, 0), RightUpperArm=(-150, 0, 40), RightLowerArm=(-10, 0, 0),
                     LeftUpperLeg=(-30, 0, 0), LeftLowerLeg=(40, 0, 0), RightUpperLeg=(-10, 0, 0), RightLowerLeg=(30, 0, 0),
                     pos=(0, 0.8, -0.12)), lift=0.12)
    k2 = ground(pose(Hips=(-70, 0, 0), Spine=(-10, 0, 0), Head=(-10, 0, 0),
                     LeftUpperArm=(-170, 0, -60), LeftLowerArm=(-20, 0, 0), RightUpperArm=(-170, 0, 60), RightLowerArm=(-20, 0, 0),
                     LeftUpperLeg=(-60, 0, 0), LeftLowerLeg=(30, 0, 0), RightUpperLeg=(-40, 0, 0), RightLowerLeg=(40, 0, 0),
                     pos=(0, 0.8, -0.4)), lift=0.3)
    legs_up = dict(Hips=(-90, 0, 0), Head=(6, 0, 0), LeftUpperArm=(-30, 0, -86), LeftLowerArm=(-10, 0, 0),
                   RightUpperArm=(-30, 0, 86), RightLowerArm=(-10, 0, 0))
    k3 = ground(pose(legs_up, LeftUpperLeg=(-80, 0, 0), LeftLowerLeg=(20, 0, 0), RightUpperLeg=(-92, 0, 0),
                     RightLowerLeg=(14, 0, 0), pos=(0, 0.3, -0.6)))
    k4 = ground(pose(legs_up, LeftUpperLeg=(-96, 0, 0), LeftLowerLeg=(6, 0, 0), LeftFoot=(-20, 0, 0),
                     RightUpperLeg=(-84, 0, 0), RightLowerLeg=(10, 0, 0), RightFoot=(-20, 0, 0), pos=(0, 0.3, -0.6)))
    k5 = ground(pose(legs_up, LeftUpperLeg=(-86, 0, 0), LeftLowerLeg=(14, 0, 0), LeftFoot=(-10, 0, 0),
                     RightUpperLeg=(-90, 0, 0), RightLowerLeg=(12, 0, 0), RightFoot=(-10, 0, 0), pos=(0, 0.3, -0.6)))
    emit('Death4', 1.6, False, [(0, stand()), (0.15, k1), (0.45, k2), (0.75, k3), (1.1, k4), (1.6, k5)])

def dance1():
    # Disco: one hand points high up in front, then sweeps down across the body, the other
    # on the hip; the knees bounce on every beat; the other hand takes the next bar.
    def k(point_up, right, low):
        hy = 0.668 if low else 0.712
        arm = (-128, 0, 10) if point_up else (-26, 0, -34)
        forearm = (-4, 0, 0) if point_up else (-40, 0, 0)
        hip = ((14, 0, 38), (-105, 0, 0))
        if right:
            p = dict(RightUpperArm=arm, RightLowerArm=forearm, LeftUpperArm=(hip[0][0], 0, -hip[0][2]), LeftLowerArm=hip[1])
        else:
            p = dict(LeftUpperArm=(arm[0], 0, -arm[2]), LeftLowerArm=forearm, RightUpperArm=hip[0], RightLowerArm=hip[1])
        sway = 6 if right == point_up else -6
        return feet(pose(p, Hips=(0, 8 if right else -8, sway), Spine=(2 if low else -4, 0, -sway / 2),
                         Head=((-14 if point_up else 10), 0, 0), pos=(0, hy, 0)), 0.12, 0.06)
    keys = [(0, k(True, True, True)), (0.25, k(False, True, False)), (0.5, k(True, True, True)), (0.75, k(False, True, False)),
            (1.0, k(True, False, True)), (1.25, k(False, False, False)), (1.5, k(True, False, True)), (1.75, k(False, False, False))]
    emit('Dance1', 2, True, keys)

def dance2():
    hy = 0.66
    k0 = feet(pose(Spine=(10, 0, 0), Head=(-4, 0, 0),
                   LeftUpperArm=(-88, 0, -16), LeftLowerArm=(-75, 0, 0), RightUpperArm=(-88, 0, 16), RightLowerArm=(-75, 0, 0),
                   LeftUpperLeg=(-92, 0, 0), LeftLowerLeg=(100, 0, 0), LeftFoot=(14, 0, 0), pos=(0, hy, 0)),
              r=-0.24, sides=('Right',))
    k1 = feet(pose(Spine=(6, 0, 0), Head=(6, 0, 0),
                   LeftUpperArm=(-14, 0, -16), LeftLowerArm=(-85, 0, 0), RightUpperArm=(-14, 0, 16), RightLowerArm=(-85, 0, 0),
                   pos=(0, hy, 0)), 0.26, -0.22)
    def mir(p):
        q = mirror(p); q['ik'] = {('Right' if s == 'Left' else 'Left'): z for s, z in p.get('ik', {}).items()}
        return q
    emit('Dance2', 0.8, True, [(0, k0), (0.2, k1), (0.4, mir(k0)), (0.6, mir(k1))])

def dance3():
    crouch = feet(pose(Spine=(16, 0, 0), Head=(10, 0, 0),
                       LeftUpperArm=(28, 0, -12), LeftLowerArm=(-12, 0, 0), RightUpperArm=(28, 0, 12), RightLowerArm=(-12, 0, 0),
                       pos=(0, 0.58, 0)), 0.1, 0.1)
    peak = ground(pose(Spine=(-6, 0, 0), Head=(-16, 0, 0),
                       LeftUpperArm=(-178, 0, 6), LeftLowerArm=(-6, 0, 0), RightUpperArm=(-178, 0, -6), RightLowerArm=(-6, 0, 0),
                       LeftUpperLeg=(-24, 0, 0), LeftLowerLeg=(46, 0, 0), LeftFoot=(22, 0, 0),
                       RightUpperLeg=(-24, 0, 0), RightLowerLeg=(46, 0, 0), RightFoot=(22, 0, 0), pos=(0, 0.72, 0)), lift=0.16)
    clap = feet(pose(Spine=(2, 0, 0), Head=(4, 0, 0),
                     LeftUpperArm=(-78, 0, 26), LeftLowerArm=(-40, 0, 0), RightUpperArm=(-78, 0, -26), RightLowerArm=(-40, 0, 0),
                     pos=(0, 0.71, 0)), 0.1, 0.1)
    emit('Dance3', 1, True, [(0, clap), (0.22, crouch), (0.5, peak), (0.72, crouch)])

def running():
    # Left foot strikes at 0, right at 0.3.
    upper = dict(Spine=(12, 0, 0), Head=(-8, 0, 0))
    k0 = pose(upper, Hips=(0, 8, 0), Chest=(0, -12, 0),
              LeftUpperLeg=-34, LeftLowerLeg=12, LeftFoot=-4,
              RightUpperLeg=30, RightLowerLeg=75, RightFoot=20,
              LeftUpperArm=(38, 0, -6), LeftLowerArm=-55, RightUpperArm=(-55, 0, 6), RightLowerArm=-85)
    k1 = pose(upper, Hips=(0, 4, 0), Chest=(0, -6, 0),
              LeftUpperLeg=-16, LeftLowerLeg=30, LeftFoot=-14,
              RightUpperLeg=-2, RightLowerLeg=105, RightFoot=10,
              LeftUpperArm=(18, 0, -6), LeftLowerArm=-60, RightUpperArm=(-30, 0, 6), RightLowerArm=-85)
    k2 = pose(upper, Hips=(0, -2, 0), Chest=(0, 2, 0),
              LeftUpperLeg=10, LeftLowerLeg=22, LeftFoot=-20,
              RightUpperLeg=-45, RightLowerLeg=85, RightFoot=0,
              LeftUpperArm=(-10, 0, -6), LeftLowerArm=-70, RightUpperArm=(0, 0, 6), RightLowerArm=-75)
    k3 = pose(upper, Hips=(0, -6, 0), Chest=(0, 8, 0),
              LeftUpperLeg=32, LeftLowerLeg=38, LeftFoot=28,
              RightUpperLeg=-52, RightLowerLeg=48, RightFoot=-6,
              LeftUpperArm=(-40, 0, -6), LeftLowerArm=-80, RightUpperArm=(26, 0, 6), RightLowerArm=-60)
    k0 = plant(k0, ('Left',)); k1 = plant(k1, ('Left',)); k2 = plant(k2, ('Left',))
    k3 = plant(k3, ('Left', 'Right'), lift=0.04)
    half = [k0, k1, k2, k3]
    keys = [(0.075*i, p) for i, p in enumerate(half)] + [(0.3 + 0.075*i, mirror(p)) for i, p in enumerate(half)]
    write('Running', 0.6, True, keys, events=[(0, 'FeetTouch', 1), (0.3, 'FeetTouch', 2)])


CLIPS = {'MainMenuIdle': main_menu_idle, 'Idle': idle, 'Running': running, 'Jump': jump,
         'StartCasting': start_casting, 'FinishCasting': finish_casting, 'GetHit': get_hit,
         'JumpStart': jump_start, 'JumpAttack': jump_attack, 'GetUp': get_up,
         'Death1': death1, 'Death2': death2, 'Death3': death3, 'Death4': death4,
         'Dance1': dance1, 'Dance2': dance2, 'Dance3': dance3}

if __name__ == '__main__':
    wanted = sys.argv[1:] or list(CLIPS)
    unknown = [n for n in wanted if n not in CLIPS]
    if unknown:
        sys.exit('character_clips: no clip named %s (clips: %s)' % (', '.join(unknown), ', '.join(CLIPS)))
    for n in wanted:
        CLIPS[n]()
