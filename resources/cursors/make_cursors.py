#!/usr/bin/env python3
"""Draws the program's animated cursors and writes them as .ani files.

Each cursor is a RIFF "ACON" file: an "anih" header, "rate" and "seq "
chunks, and a LIST "fram" of 32 x 32 32-bit .cur frames. Run it from this
folder to rebuild stopwatch.ani, blocks.ani, hd1.ani, fish.ani and dog.ani.
"""

import math
import struct

SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def put(img, x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = colour


def fill_shape(img, inside, colour, outline=BLACK):
    """Fills the pixels where inside(x, y) holds and outlines the shape."""
    mask = [[inside(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not mask[y][x]:
                continue
            edge = any(
                not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE and mask[y + dy][x + dx])
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            put(img, x, y, outline if edge else colour)


def line(img, x0, y0, x1, y1, colour, width=1.0):
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy or 1.0
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
            cx, cy = x0 + t * dx, y0 + t * dy
            if (px - cx) ** 2 + (py - cy) ** 2 <= width * width / 4:
                put(img, x, y, colour)


def cur_file(img, hot_x, hot_y):
    """One 32 x 32 32-bit cursor image (BMP form with its AND mask)."""
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            r, g, b, a = img[y][x]
            xor += bytes((b, g, r, a))
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if img[y][x][3] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack('>I', bits)
    data = header + xor + mask
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hot_x, hot_y, len(data), 22)
    return directory + entry + data


def chunk(tag, payload):
    out = tag + struct.pack('<I', len(payload)) + payload
    if len(payload) % 2:
        out += b'\0'
    return out


def ani_file(frames, hot, rates, sequence):
    anih = struct.pack('<9I', 36, len(frames), len(sequence), 0, 0, 0, 0, rates[0], 3)
    body = chunk(b'anih', anih)
    body += chunk(b'rate', struct.pack('<%dI' % len(rates), *rates))
    body += chunk(b'seq ', struct.pack('<%dI' % len(sequence), *sequence))
    icons = b''.join(chunk(b'icon', cur_file(f, *hot)) for f in frames)
    body += chunk(b'LIST', b'fram' + icons)
    return b'RIFF' + struct.pack('<I', 4 + len(body)) + b'ACON' + body


def stopwatch():
    frames = []
    for step in range(8):
        img = canvas()
        fill_shape(img, lambda x, y: 13 <= x <= 19 and 2 <= y <= 5, (200, 200, 200, 255))
        fill_shape(img, lambda x, y: (x - 16) ** 2 + (y - 18) ** 2 <= 12.5 ** 2, WHITE)
        angle = step * math.pi / 4
        line(img, 16, 18, 16 + 9 * math.sin(angle), 18 - 9 * math.cos(angle), (200, 0, 0, 255), 2)
        put(img, 16, 18, BLACK)
        frames.append(img)
    return ani_file(frames, (16, 18), [8] * 8, list(range(8)))


def blocks():
    cells = [(0, 0), (1, 0), (2, 0), (2, 1), (2, 2), (1, 2), (0, 2), (0, 1)]
    frames = []
    for step in range(8):
        img = canvas()
        for i, (cx, cy) in enumerate(cells):
            on = (i - step) % 8 < 3
            colour = (30, 90, 220, 255) if on else (220, 220, 220, 255)
            x0, y0 = 4 + cx * 9, 4 + cy * 9
            fill_shape(img, lambda x, y, x0=x0, y0=y0: x0 <= x < x0 + 7 and y0 <= y < y0 + 7,
                       colour)
        frames.append(img)
    return ani_file(frames, (16, 16), [6] * 8, list(range(8)))


def hd1():
    frames = []
    for step in range(4):
        img = canvas()
        fill_shape(img, lambda x, y: 3 <= x < 29 and 8 <= y < 24, (190, 190, 190, 255))
        fill_shape(img, lambda x, y: 6 <= x < 18 and 13 <= y < 19, (120, 120, 120, 255))
        led = (0, 220, 0, 255) if step % 2 == 0 else (220, 0, 0, 255)
        fill_shape(img, lambda x, y: (x - 24) ** 2 + (y - 16) ** 2 <= 2.5 ** 2, led)
        frames.append(img)
    return ani_file(frames, (16, 16), [10] * 4, [0, 1, 2, 3])


def fish():
    frames = []
    for step in range(4):
        img = canvas()
        lift = (-3, 0, 3, 0)[step]

        def tail(x, y, lift=lift):
            return 3 <= x <= 10 and abs(y - 16 - lift * (10 - x) / 7) <= (10 - x) * 0.9 + 0.5

        fill_shape(img, tail, (255, 140, 0, 255))
        fill_shape(img, lambda x, y: ((x - 19) / 10) ** 2 + ((y - 16) / 6) ** 2 <= 1,
                   (255, 170, 0, 255))
        put(img, 24, 14, BLACK)
        bubble_y = 10 - step * 2
        fill_shape(img, lambda x, y, b=bubble_y: (x - 29) ** 2 + (y - b) ** 2 <= 1.6 ** 2,
                   (180, 220, 255, 255))
        frames.append(img)
    return ani_file(frames, (29, 16), [9] * 4, [0, 1, 2, 3])


def dog():
    frames = []
    for step in range(4):
        img = canvas()
        brown = (150, 90, 40, 255)
        fill_shape(img, lambda x, y: 8 <= x < 22 and 13 <= y < 21, brown)
        fill_shape(img, lambda x, y: 20 <= x < 28 and 7 <= y < 15, brown)
        for leg in (9, 13, 16, 19):
            fill_shape(img, lambda x, y, l=leg: l <= x < l + 2 and 20 <= y < 27, brown)
        wag = (-4, -1, 2, -1)[step]
        line(img, 8, 14, 3, 9 + wag, BLACK, 2)
        put(img, 25, 9, BLACK)
        frames.append(img)
    return ani_file(frames, (26, 10), [10] * 4, [0, 1, 2, 3])


if __name__ == '__main__':
    for name, make in (('stopwatch', stopwatch), ('blocks', blocks), ('hd1', hd1),
                       ('fish', fish), ('dog', dog)):
        with open(name + '.ani', 'wb') as f:
            f.write(make())
