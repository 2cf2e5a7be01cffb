"""The duct connections of a DXF export read with ezdxf, as JSON: per connection the centre of
the face its marker lines lie on (a cross on the supply side, one diagonal on the extract side),
taken from the connection's own faces (written with full precision), and the bounding box of all
faces. usage: dxf_connections.py FILE.dxf"""
import json
import sys

import ezdxf

CONNECTION_COLOUR = 1


def grow(box, p):
    for k in range(3):
        box[0][k] = min(box[0][k], p[k])
        box[1][k] = max(box[1][k], p[k])


def empty():
    return [[float("inf")] * 3, [float("-inf")] * 3]


doc = ezdxf.readfile(sys.argv[1])
everything = empty()
groups = []  # each connection part: its faces' box and its marker lines, in file order
open_group = None
for e in doc.modelspace():
    if e.dxftype() == "3DFACE":
        corners = (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)
        for p in corners:
            grow(everything, p)
        if e.dxf.color == CONNECTION_COLOUR:
            if open_group is None or open_group["lines"]:
                open_group = {"box": empty(), "lines": []}
                groups.append(open_group)
            for p in corners:
                grow(open_group["box"], p)
        else:
            open_group = None
    elif e.dxftype() == "LINE" and e.dxf.layer == "LAYER_NAME" and groups:
        a, b = e.dxf.start, e.dxf.end
        groups[-1]["lines"].append([(a[k] + b[k]) / 2 for k in range(3)])

connections = []
for g in groups:
    low, high = g["box"]
    centre = [(low[k] + high[k]) / 2 for k in range(3)]
    marker = g["lines"][0]
    # The face the markers lie on (0.5 mm outside it): the box side nearest to them.
    k, side = min(((k, s) for k in range(3) for s in (low[k], high[k])), key=lambda ks: abs(marker[ks[0]] - ks[1]))
    centre[k] = side
    connections.append({"centre": centre, "lines": len(g["lines"]), "marker": marker})
print(json.dumps({"min": everything[0], "max": everything[1], "connections": connections}))
