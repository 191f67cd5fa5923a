# Small builders for the gameplay scene's JSON: objects, components, UI widgets and shapes.
# Shared by the generators of tools/levels/.
import json
import os

SCENES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes"))


def obj(name, comps=None, children=None, active=True, pos=None, rot=None, scale=None, tag=None, layer=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if not active: o["active"] = False
    if pos is not None: o["position"] = [round(float(v), 3) for v in pos]
    if rot is not None: o["rotation"] = [round(float(v), 3) for v in rot]
    if scale is not None: o["scale"] = list(scale)
    if comps: o["components"] = [c for c in comps if c]
    if children: o["children"] = [c for c in children if c]
    return o


def comp(t, fields=None, enabled=None):
    c = {"type": t}
    if fields: c["fields"] = fields
    if enabled is not None: c["enabled"] = enabled
    return c


def include(path):
    return {"include": path}


# --- shapes and physics -------------------------------------------------------------------

def shape(kind, color=None, size=None, offset=None, unlit=False):
    f = {"shape": kind}
    if color is not None: f["color"] = list(color)
    if size is not None: f["size"] = list(size)
    if offset is not None: f["offset"] = list(offset)
    if unlit: f["unlit"] = True
    return comp("MeshRenderer", f)


def box_collider(size, trigger=False, center=None):
    f = {"size": list(size)}
    if trigger: f["is_trigger"] = True
    if center is not None: f["center"] = list(center)
    return comp("BoxCollider", f)


def sphere_collider(radius, trigger=False):
    f = {"radius": radius}
    if trigger: f["is_trigger"] = True
    return comp("SphereCollider", f)


def rigidbody(**fields):
    return comp("Rigidbody", fields)


# --- UI -----------------------------------------------------------------------------------

def rect(pos=(0, 0), size=(200, 60), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    f = {"anchored_position": list(pos), "size": list(size), "anchor_min": list(anchor),
         "anchor_max": list(anchor_max if anchor_max is not None else anchor)}
    if pivot is not None: f["pivot"] = list(pivot)
    return comp("RectTransform", f)


# The panels that put a level's tips away while they are up: the briefing, pause and the end
# panels (GamePlay's Canvas).
PANELS_OVER_TIPS = ["Canvas/pnMission", "Canvas/pnPause", "Canvas/pnLevelComplete", "Canvas/pnGameOver"]


def full_rect():
    return comp("RectTransform", {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]})


def rgba(c):
    c = [float(v) for v in c]
    return c + [1.0] if len(c) == 3 else c


def text(s="", size=None, color=None, align=None):
    f = {"text": s}
    if size: f["font_size"] = size
    if color: f["color"] = rgba(color)
    if align: f["align"] = align
    return comp("Text", f)


def prompt(keys, pointer=None, kind="", only_while_driven=False):
    """Beside a Text: made from the live bindings; {target} names what drives it ("{Space}"),
    `pointer` is the wording for a mouse or touch player, who sees the on-screen controls;
    `only_while_driven` leaves the label empty unless `kind` is driven."""
    f = {"text": keys, "kind": kind}
    if pointer: f["pointer_text"] = pointer
    if only_while_driven: f["only_while_driven"] = True
    return comp("PromptText", f)


def image(color=None, sprite=None, filled=None, fill=None):
    f = {}
    if sprite: f["sprite"] = sprite
    if color is not None: f["color"] = rgba(color)
    if filled is not None: f["filled"] = filled
    if fill is not None: f["fill_amount"] = fill
    return comp("Image", f)


def calls(*bindings):
    """Event bindings: (target path, component type, operation[, int arg])."""
    out = []
    for b in bindings:
        e = {"target": b[0], "component": b[1], "call": b[2]}
        if len(b) > 3: e["arg"] = b[3]
        out.append(e)
    return out


def button(*bindings, press=None, release=None):
    f = {"on_click": calls(*bindings)} if bindings else {}
    if press: f["on_press"] = calls(*press)
    if release: f["on_release"] = calls(*release)
    return comp("Button", f)


def ui_button(name, label, pos, size, anchor, *bindings, active=True, color=None):
    return obj(name, [rect(pos, size, anchor), image(color or [0.15, 0.45, 0.85, 0.9], sprite="ui_button"),
                      button(*bindings)],
               [obj("Label", [full_rect(), text(label, 30)])], active)


def write_scene(rel_path, objects):
    path = os.path.join(SCENES, rel_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")
    return path


def hold_mark():
    """A notch across the middle of the throttle lever, where it holds the engine's throttle
    steady (above it the throttle rises, below it falls), and the word beside it."""
    return obj("HoldMark", [rect((0, 0), (0, 4), (0, 0.5), anchor_max=(1, 0.5)), image([1, 0.84, 0.3, 0.95])], [
        obj("Label", [rect((8, 0), (80, 30), (1, 0.5), pivot=(0, 0.5)), text("HOLD", 18, [1, 0.84, 0.3, 1], "Left")])])
