"""Sizes and places that the screens' layout rules depend on.

The numbers are worked out for the 768 x 1024 window, where every sprite is scaled by
K = (768 / 728 + 1024 / 1024) / 2 and design points map x -> x * 768 / 728, y -> y.
"""

WINDOW_W, WINDOW_H = 768, 1024
K = (WINDOW_W / 728 + WINDOW_H / 1024) / 2

# The workshop robot (dirty, clean, selection): wide enough that the polish zones at design
# x 223..530 land on its arms, tall enough to reach from the ring (y ~171) to y ~830.
ROBOT_W, ROBOT_H = 516, 642
# The ring's height places the robot: centre y = 81.92 + K * RING_H + 0.3 * K * ROBOT_H ~ 500.
RING_W, RING_H = 400, 215

# The robot's body axis as a fraction of its width; the overlay table is laid out around it.
AXIS = 0.485

# Screws 2..9 as fractions of the robot (x from the left, y from the bottom).
SCREWS = {2: (0.33, 0.75), 3: (0.64, 0.75), 4: (0.11, 0.65), 5: (0.3, 0.59), 6: (0.73, 0.55),
          7: (0.92, 0.45), 8: (0.69, 0.43), 9: (0.2, 0.18)}
SCREW_HOLE = 13
DIRT = [(0.46, 0.95), (0.4, 0.86), (0.56, 0.83), (0.4, 0.66), (0.85, 0.5), (0.33, 0.42),
        (0.08, 0.34)]
DENTS = [(0.38, 0.64), (0.6, 0.63), (0.77, 0.62), (0.32, 0.16), (0.65, 0.18)]
RUST = [(0.4, 0.93), (0.58, 0.7), (0.8, 0.68), (0.23, 0.63), (0.48, 0.48), (0.34, 0.198),
        (0.62, 0.14)]
CHEST_DIAL = (0.49, 0.7)
# Where the battery lid closes, in robot fractions: (rx - 0.08 lw, ry + 0.088 rh).
LID_W, LID_H = 100, 76
COMPARTMENT_W, COMPARTMENT_H = 92, 70
COMPARTMENT = (0.5 - 0.068 * LID_W / ROBOT_W, 0.5 + 0.088)

# Maker robot parts (every variant of a part shares its size). The cutting rows are design
# heights, which grow with the window's height, while the robot grows with the mean scale, and
# the cut compares unscaled picture sizes placed at scaled positions. The chest's height, the
# blade picture's clear margin and the marker's size keep every row on its part's target on
# every window shape from 640x1136 to 1536x2048 and 9:16 phones, 18 px or more to spare at each
# (tests/assets checks it). The legs grow with the chest so the feet stay on the ring.
CHEST_W, CHEST_H = 236, 256
HEAD_W, HEAD_H = 250, 170
NOSE_W, NOSE_H = 56, 56
EYES_W, EYES_H = 170, 64
HANDS_W, HANDS_H = 400, 306
LEGS_W, LEGS_H = 200, 386
COLLIDE = 16
CUTTER_W, CUTTER_H = 240, 150
BLADE = 320       # The blade picture: a clear square around the disc.
# The saw disc drawn in it: wide enough that on the design's rows it bites into the nose and the
# eyes from below, since the cut tests the drawn disc against the drawn part.
BLADE_DISC = 250

# The main menu's mascot: body, swinging head and waving hand.
MASCOT_W, MASCOT_H = 331, 564
MASCOT_HEAD_W, MASCOT_HEAD_H = 223, 253
MASCOT_HAND_W, MASCOT_HAND_H = 242, 214

DIAL_W, DIAL_H = 76, 72
ICON = 80          # Tool and part icons on the dial disc.
# The slots lie on an arc 0.55 x the disc height from the hinge: this size keeps 80 px icons
# apart and the top one inside the window.
DISC_W, DISC_H = 176, 352
HUB_W, HUB_H = 84, 168


def robot_point(fx, fy, w=ROBOT_W, h=ROBOT_H):
    """SVG coordinates of a fraction of a picture given with y up from its bottom."""
    return fx * w, (1 - fy) * h
