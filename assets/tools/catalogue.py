"""Every picture of the game by file name (without ".png"): its size and how it is drawn."""

from svgkit import group, pressed
import art_maker as M
import art_robot as R
import art_scenes as S
import art_tools as T
import art_ui as U
import layout as L


def pictures():
    return _build()[0]


def working_ends():
    """The tools' working ends by picture name: (picture w, h, "rect" or "round", (x, y, w, h))
    in the picture's pixels from its top left; a round end fills its square."""
    return _build()[1]


def _build():
    table = {}
    ends = {}

    def add(name, w, h, draw, end=None):
        assert name not in table, name
        table[name] = (w, h, draw)
        if end:
            ends[name] = (w, h) + end

    def add_pressable(normal, held, w, h, draw):
        """A normal picture and its held twin: the same drawing, darker and pushed down."""
        add(normal, w, h, draw)

        def held_draw():
            body = draw()
            if isinstance(body, tuple):
                return pressed(body[0]), body[1]
            return pressed(body)
        add(held, w, h, held_draw)

    def fixed(body):
        return lambda: body

    # Backgrounds, drawn at the window size because they are stretched to it.
    for name, draw in (("Splash-bg-2", S.splash_bg), ("cleaning-bg", S.cleaning_bg),
                       ("Doors-BG", S.doors_bg), ("BG1", S.bg1), ("making-bg", S.making_bg),
                       ("cp_transparent_bg", S.transparent_bg)):
        add(name, L.WINDOW_W, L.WINDOW_H, draw)
    add("ring", L.RING_W, L.RING_H, S.ring)
    add("cleaning-table", 700, 1000, S.cleaning_table)
    add("making-table", 700, 800, S.making_table)

    # Main menu.
    add("Character", L.MASCOT_W, L.MASCOT_H, S.mascot_body)
    add("Head", L.MASCOT_HEAD_W, L.MASCOT_HEAD_H, S.mascot_head)
    add("Hand", L.MASCOT_HAND_W, L.MASCOT_HAND_H, S.mascot_hand)
    add("Spark", 70, 70, S.spark)
    add("window-icon", 128, 128, S.window_icon)
    body, w, h = U.logo()
    add("Logo", w, h, fixed(body))
    add_pressable("Play-Butt-1", "Play-Butt-2", 240, 120,
                  lambda: U.pill_button(240, 120, U.GREEN, U.play_icon))
    add_pressable("More-Games-1", "More-Games-2", 180, 90,
                  lambda: U.pill_button(180, 90, U.TEAL, U.apps_icon))

    # Settings overlay.
    add_pressable("Setting-button-1", "Setting-button-2", 88, 88,
                  lambda: U.round_button(88, U.ORANGE, U.gear_icon))
    add_pressable("Sound-button-1", "Sound-button-2", 88, 88,
                  lambda: U.round_button(88, U.TEAL, lambda c, cy, r: U.speaker(c, cy, r, False)))
    add("Sound-button-3", 88, 88,
        lambda: U.round_button(88, "#a39a90", lambda c, cy, r: U.speaker(c, cy, r, True)))
    add_pressable("Home-button-1", "Home-button-2", 88, 88,
                  lambda: U.round_button(88, U.GREEN, U.home_icon))

    # Mode and robot selection, showcase and final screen buttons.
    for kind, prefix in (("clean", "Cleaning-Door"), ("make", "Making-Door")):
        closed, w, h = U.door(kind, False)
        opened, _, _ = U.door(kind, True)
        # The doors are shown by their "-2" picture and use "-1" while held.
        add(prefix + "-2", w, h, fixed(closed))
        add(prefix + "-1", w, h, fixed(group(opened, "translate(0 4)")))
    add("character-select-banner", 520, 120, U.select_banner)
    add_pressable("Back-button-1", "Back-button-2", 110, 110,
                  lambda: U.round_button(110, U.ORANGE, U.arrow_icon(-1)))
    add_pressable("Next-button-1", "Next-button-2", 110, 110,
                  lambda: U.round_button(110, U.ORANGE, U.arrow_icon(1)))
    add_pressable("Next-Robot-button-1", "Next-Robot-button-2", 120, 120,
                  lambda: U.round_button(120, U.TEAL, U.next_robot_icon))
    add_pressable("facebook", "facebook-hover", 120, 120,
                  lambda: U.round_button(120, "#4fb3e0", U.share_icon))
    add_pressable("camra", "camra-hover", 120, 120,
                  lambda: U.round_button(120, U.RED, U.camera_icon))
    body, w, h = U.save_failed_sign()
    add("could-not-save", w, h, fixed(body))
    # The answers to a taken picture and the showcase's confetti.
    add("photo-flash", 16, 16, U.photo_flash)
    add("photo-saved", 96, 96, lambda: U.photo_badge(U.GREEN, U.saved_icon))
    add("photo-shared", 96, 96, lambda: U.photo_badge("#4fb3e0", U.share_icon))
    for n in range(1, len(U.CONFETTI) + 1):
        add("confetti-%d" % n, 40, 40, lambda n=n: U.confetti(n))

    # The four robots.
    for n in range(1, 5):
        add("Character-dirty-%d" % n, L.ROBOT_W, L.ROBOT_H, lambda n=n: R.robot(n, "dirty"))
        add("Character-clean-%d" % n, L.ROBOT_W, L.ROBOT_H, lambda n=n: R.robot(n, "clean"))
        add("Char-select-%d" % n, L.ROBOT_W, L.ROBOT_H, lambda n=n: R.robot(n, "select"))
        add("cell%d" % n, L.LID_W, L.LID_H, lambda n=n: T.lid(n))

    # Damage overlays and the chest dial.
    for i in range(1, 8):
        add("blackDirt%d" % i, 64, 56, lambda i=i: R.dirt(i))
        add("rust%d" % i, 58, 50, lambda i=i: R.rust(i))
    for i in range(1, 6):
        add("dent%d" % i, 58, 52, lambda i=i: R.dent(i))
    for n in range(2, 10):
        add("screw%d" % n, 40, 40, lambda n=n: R.screw(n))
        add("tool%d" % n, 110, 190, lambda n=n: R.pliers(n), ("rect", T.PLIERS_JAWS))
    add("Dial-1", L.DIAL_W, L.DIAL_H, lambda: R.dial(False))
    add("Dial-2", L.DIAL_W, L.DIAL_H, lambda: R.dial(True))

    # The tool dial.
    add("Emty-Butt", L.HUB_W, L.HUB_H, U.hub)
    add("Emty-Butt2", L.DISC_W, L.DISC_H, U.disc)
    for name, (colour, art) in T.TOOL_ICONS.items():
        add_pressable(name + "-1", name + "-2", L.ICON, L.ICON,
                      lambda colour=colour, art=art: T.badge(colour, art()))

    # Station props and tools.
    add("tray", 220, 92, T.tray)
    add("cell-black-space", L.COMPARTMENT_W, L.COMPARTMENT_H, T.compartment)
    add("Cell", 100, 64, T.battery)
    add("current", 260, 180, T.current)
    add("Hammer", 124, 176, T.hammer, ("rect", T.HAMMER_HEAD))
    add("black_container", 48, 48, lambda: T.black_square(48))
    add("black_mask", 56, 56, lambda: T.black_square(56))
    add("collide", L.COLLIDE, L.COLLIDE, T.collide)
    add("Cleaning-tool-1", 130, 176, T.cleaner_body)
    add("Cleaning-tool-2", 120, 120, T.brush, ("round", T.square_around(60, 60, T.BRUSH_R)))
    add("progressBorder", 64, 360, T.progress_border)
    add("mainProgress", 44, 340, T.main_progress)
    add("OilClose", 172, 150, lambda: T.oil_can(False), ("rect", T.SPOUT_TIP))
    add("Oil", 172, 150, lambda: T.oil_can(True), ("rect", T.SPOUT_TIP))
    add("Pelass", 110, 190, R.pliers, ("rect", T.PLIERS_JAWS))
    add("indicator", 72, 72, T.indicator)
    add("Polish-tool-1", 130, 170, T.polisher)
    disc = ("round", T.square_around(65, 65, T.POLISH_DISC_R))
    add("Polish-disc-2", 130, 130, T.polish_disc, disc)
    # The eraser is the disc's own round, so a stroke wipes exactly what the disc covers.
    add("Polish-tool-2", 130, 130, T.eraser, disc)
    # The hand of the hints that show a waiting child what to touch; it points with its tip.
    add("hint-hand", T.HAND_W, T.HAND_H, T.pointing_hand, ("rect", T.HAND_TIP))
    for name, (art, target) in T.HINTS.items():
        add(name, 180, 150, lambda art=art, target=target: T.hint(art(), target))
    for name in U.REGIONS:
        w, h, _ = U.REGIONS[name]
        add(name + "R", w, h, lambda name=name: U.region(name, False))
        add(name, w, h, lambda name=name: U.region(name, True))

    # The maker: parts, part buttons, machine and popups.
    for part, (draw, w, h) in M.PARTS.items():
        for n in range(1, 5):
            add("Character-%d-%s" % (n, part), w, h, lambda draw=draw, n=n: draw(n))
    buttons = [("Nose-2", "Nose-1", "Nose", "#ffe0d9"), ("Head-1", "Head-2", "Head", "#d5efff"),
               ("Eye 1", "Eye-2", "Eyes", "#fff1c9"), ("Chest-1", "Chest-2", "Chest", "#e6f2d2"),
               ("Hand-1", "Hand-2", "Hands", "#efe3ff"), ("Leg-1", "Leg-2", "Legs", "#ffe3f1")]
    # Arms and legs come in pairs; their buttons show one of them, big enough to read.
    crops = {"Hands": (30, 0, 100, 306), "Legs": (20, 20, 90, 350)}
    for normal, held, part, colour in buttons:
        draw, w, h = M.PARTS[part]
        add_pressable(normal, held, L.ICON, L.ICON,
                      lambda draw=draw, w=w, h=h, colour=colour, crop=crops.get(part): T.badge(
                          colour, T.cropped(draw(1), w, h, T.IC, T.IC - 2, 52, crop)))
    add("Cutter-1", L.CUTTER_W, L.CUTTER_H, M.cutter)
    add("Cutter-2", L.BLADE, L.BLADE, M.blade, ("round", M.saw_disc()))
    add("Popup", 600, 460, U.popup_panel)
    for key, (pattern, w, h, part, crop) in M.POPUP_TILES.items():
        draw, pw, ph = M.PARTS[part]
        for n in range(1, 5):
            add(pattern % n, w, h, lambda draw=draw, pw=pw, ph=ph, n=n, w=w, h=h, crop=crop:
                M.tile(w, h, n, draw(n), pw, ph, crop))

    # The parents' gate in front of every link out of the app.
    add("gate-panel", U.GATE_W, U.GATE_H, U.gate_panel)
    add("gate-fill", U.GATE_FILL_W, U.GATE_FILL_H, U.gate_fill)
    add("gate-hold", 150, 150, U.gate_hold)
    add("gate-number", 110, 110, U.gate_number)
    add("gate-close", 80, 80, U.gate_close)

    # Promotion popup and the demo server's made-up apps.
    add("cp_popup_bg", 600, 420, U.cp_popup_bg)
    add_pressable("cp_ok_button", "cp_ok_button_hover", 180, 80,
                  lambda: U.pill_button(180, 80, U.GREEN, U.check_icon))
    add_pressable("cp_notnow_button", "cp_notnow_button_hover", 180, 80,
                  lambda: U.pill_button(180, 80, "#a39a90", U.cross_icon))
    for i in range(3):
        add("promo-sample-%d" % (i + 1), 300, 300, lambda i=i: U.promo(i))
    return table, ends
