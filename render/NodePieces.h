#pragma once
// Grid pieces: a copy of a node's subtree whose large static meshes are cut into pieces by a
// square grid over the ground (the nodes' x and y), each piece a mesh with its own bounds.
//
// A node file may merge a whole course into one mesh per material: such a mesh's bounding sphere
// holds the course, so no view culls any of it, and a narrow view (the room mirror looking back)
// pays for every triangle of the course. Cut into pieces, the render queue's sphere test leaves
// out what the view cannot see:
//
//     RefPtr<Node> pieces = RefPtr<Node>::Adopt(MakeGridPieces(*core, 60.0f));
//     entity->SetNode(pieces.Get());
//
// Each triangle goes whole to the piece of the cell its centroid lies in, so the pieces hold
// exactly the source's triangles, each once, with the source's vertices, material, textures and
// fog. The meshes of one node that draw alike (material, textures, factor, fog, vertex layout)
// are laid out together, one piece per cell, so meshes already cut finer than the grid are
// gathered again; a look whose pieces would hold fewer than a few dozen triangles each is laid
// out on a grid twice as coarse, as often as that takes, since a draw costs more than so few
// triangles. Dynamic (skinned) meshes and meshes of other primitives than triangle lists are shared as
// the source has them. The copy keeps the nodes' transforms, visibility and locators; the source
// is left as it is. Main thread; with the GL context current the pieces make their buffers.

class Node;

// A new node (one reference for the caller) holding source's subtree cut by a grid of cell
// metres; a cell of 0 or less (or not a number) cuts nothing: the copy then shares every mesh.
Node* MakeGridPieces(Node& source, float cell);
