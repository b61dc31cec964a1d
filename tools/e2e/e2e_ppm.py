"""Reads the binary PPM that ImageMagick's convert writes for the end-to-end checks."""


def read_ppm(data):
    """Returns (width, height, pixels): the header's size and the RGB bytes after it."""
    fields, index = [], 0
    while len(fields) < 4:
        while data[index:index + 1].isspace():
            index += 1
        start = index
        while not data[index:index + 1].isspace():
            index += 1
        fields.append(data[start:index])
    return int(fields[1]), int(fields[2]), data[index + 1:]
