#!/usr/bin/python3
"""The PNG bytes Pillow writes with optimize=True for the same pixels as each file of the given
folders (decoded and saved again), against the files' own bytes. One line per folder:
folder our_bytes pillow_optimize_bytes."""
import glob
import io
import os
import sys
from PIL import Image

for folder in sys.argv[1:]:
    ours = theirs = 0
    for path in sorted(glob.glob(os.path.join(folder, "*.png"))):
        picture = Image.open(path)
        picture.load()
        again = io.BytesIO()
        picture.save(again, "PNG", optimize=True)
        ours += os.path.getsize(path)
        theirs += len(again.getvalue())
    print(folder, ours, theirs)
