"""Reads the binary PPM that ImageMagick's convert writes for the end-to-end checks."""


def read_ppm(data):
    """Returns (width, height, pixels): the header's size and the RGB bytes after it."""
    if not isinstance(data, bytes):
        raise TypeError("read_ppm takes the image's bytes, not a path")
    fields, index = [], 0
    while len(fields) < 4:
        while data[index:index + 1].isspace():
            index += 1
        start = index
        while index < len(data) and not data[index:index + 1].isspace():
            index += 1
        if index >= len(data):
            # A header cut short would otherwise be read as its last field.
            raise ValueError("the PPM's header ends before its four fields")
        fields.append(data[start:index])
    return int(fields[1]), int(fields[2]), data[index + 1:]
