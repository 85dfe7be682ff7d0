/*
 * Gathers materials, locators, meshes, lights and an optional physics shape in memory, then turns
 * them into one text export. Geometry calls name a material by the index Material returned, and
 * Current picks the mesh that receives the data. Vertex indices count within one mesh, so a
 * triangle's corners must all land in the same mesh, and callers reserve room before adding them.
 * Nothing is formatted until Text walks the lists, and Save writes that string in a single call.
 */
#include "tools/coursegen/VrtWriter.h"

#include "core/SafeFile.h"

#include <cstdio>

// Gives the shortest text of a value rounded to the given decimals: at three decimals 2.5 goes
// from "2.500" to "2.5", and 3 from "3.000" to "3".
std::string FormatNumber(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // Zeros are stripped only behind a decimal point; otherwise 100 at no decimals would shrink to
    // "1".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    // Small negative values round to this: -0.0004 at three decimals is "-0.000", stripped to
    // "-0".
    if (out == "-0")
        out = "0";
    return out;
}

namespace {

// The mesh build's shape type of a convex hull given by its points.
constexpr int kHullShape = 3;

void AppendLine(std::string& text, const std::string& line)
{
    text += line;
    text += '\n';
}

std::string Vector(const Vector3& v, int decimals)
{
    return FormatNumber(v.x, decimals) + " " + FormatNumber(v.y, decimals) + " " + FormatNumber(v.z, decimals);
}

// Each line holds one column of the matrix, not one row.
void AppendMatrix(std::string& text, const Matrix4& m)
{
    for (int column = 0; column < 4; ++column) {
        AppendLine(text, FormatNumber(m.At(0, column), 4) + " " + FormatNumber(m.At(1, column), 4) + " " +
                             FormatNumber(m.At(2, column), 4) + " " + FormatNumber(m.At(3, column), 4));
    }
}

}  // namespace

// The same name gives the same index again. Indices stay valid because names are only appended,
// and the export's meshes refer to materials by this position.
int VrtWriter::Material(const std::string& name)
{
    for (std::size_t i = 0; i < materials.size(); ++i) {
        if (materials[i] == name)
            return static_cast<int>(i);
    }
    materials.push_back(name);
    return static_cast<int>(materials.size() - 1);
}

void VrtWriter::AddLocator(const std::string& name, const Matrix4& frame, const std::vector<std::string>& attributes)
{
    locators.push_back(LocatorData{name, frame, attributes});
}

// The direction is kept at the length given; nothing normalises it here or in Text.
void VrtWriter::AddLight(const Vector3& direction)
{
    lights.push_back(direction);
}

void VrtWriter::SetPhysicsShape(float value1, float value2, int shapeType)
{
    shapePhysics = true;
    physicsValues[0] = value1;
    physicsValues[1] = value2;
    physicsShape = shapeType;
}

void VrtWriter::SetPhysicsHull(float value1, float value2, const std::vector<Vector3>& points)
{
    // The shape type is what makes Text write the points; with another type they are left out.
    SetPhysicsShape(value1, value2, kHullShape);
    hullPoints = points;
}

// Finds the newest mesh with this material and texturing, or opens another when that one lacks
// room for the wanted vertices. The reference is for immediate use, as a mesh added later may move
// the stored ones.
VrtWriter::MeshData& VrtWriter::Current(int material, bool textured, std::size_t room)
{
    for (std::size_t i = meshes.size(); i-- > 0;) {
        MeshData& mesh = meshes[i];
        if (mesh.material == material && mesh.textured == textured) {
            if (mesh.positions.size() + room <= kMaxMeshVertices)
                return mesh;
            // Older meshes are not tried even if they have space: the next AddTriangle looks up
            // the newest match, and its indices must belong to the mesh that took the vertices.
            break;
        }
    }
    MeshData& mesh = meshes.emplace_back();
    mesh.material = material;
    mesh.textured = textured;
    return mesh;
}

// Only opens a new mesh if needed; the count is not remembered, so the vertices must follow before
// others of the same material and texturing.
void VrtWriter::ReserveVertices(int material, std::size_t count, bool textured)
{
    Current(material, textured, count);
}

// Returns the index within the current mesh, which starts again at 0 when a new mesh is opened.
int VrtWriter::AddVertex(int material, const Vector3& position, const Vector3& normal, const Vector2& uv,
                         bool textured)
{
    MeshData& mesh = Current(material, textured, 1);
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    if (textured)
        mesh.uvs.push_back(uv);
    return static_cast<int>(mesh.positions.size() - 1);
}

// The corners must come from the newest mesh of this material and texturing. Asking for no room
// keeps a full mesh current, so its last vertices can still be joined.
void VrtWriter::AddTriangle(int material, int a, int b, int c, bool textured)
{
    MeshData& mesh = Current(material, textured, 0);
    mesh.indices.insert(mesh.indices.end(),
                        {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c)});
}

// Corners run counter-clockwise seen from the front. All four share the normal of a, b and c, so d
// should lie in their plane.
void VrtWriter::AddQuad(int material, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    const Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
    ReserveVertices(material, 4);
    const int ia = AddVertex(material, a, normal);
    const int ib = AddVertex(material, b, normal);
    const int ic = AddVertex(material, c, normal);
    const int id = AddVertex(material, d, normal);
    AddTriangle(material, ia, ib, ic);
    AddTriangle(material, ia, ic, id);
}

// Scales corners of -1 or 1 by the half extents, then places them by the frame. Faces share no
// vertices, which keeps edges hard. For the top, b - a points along +x and c - a along +x+y, so
// the normal is +z; a mirroring frame would turn the normals inwards.
void VrtWriter::AddBox(int material, const Matrix4& frame, const Vector3& half)
{
    auto corner = [&](float x, float y, float z) {
        return frame.TransformPoint(Vector3(x * half.x, y * half.y, z * half.z));
    };
    AddQuad(material, corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1));      // top
    AddQuad(material, corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), corner(-1, -1, -1));  // bottom
    AddQuad(material, corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1));  // -y
    AddQuad(material, corner(1, 1, -1), corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1));      // +y
    AddQuad(material, corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1));      // +x
    AddQuad(material, corner(-1, 1, -1), corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1));  // -x
}

int VrtWriter::GetTriangleCount() const
{
    std::size_t indices = 0;
    for (const MeshData& mesh : meshes)
        indices += mesh.indices.size();
    return static_cast<int>(indices / 3);
}

// The format is positional, so the order of sections is fixed and empty lists still write their
// zero count.
std::string VrtWriter::Text() const
{
    std::string text;
    AppendLine(text, "3 ; version");
    AppendLine(text, "0 ; no bones");
    AppendLine(text, std::to_string(materials.size()) + " ; materials");
    for (const std::string& name : materials) {
        AppendLine(text, "1");
        AppendLine(text, name);
    }
    AppendLine(text, std::to_string(locators.size()) + " ; locators");
    for (const LocatorData& locator : locators) {
        AppendLine(text, locator.name);
        AppendMatrix(text, locator.frame);
        AppendMatrix(text, locator.frame.InverseAffine());
        AppendLine(text, std::to_string(locator.attributes.size()));
        for (const std::string& attribute : locator.attributes)
            AppendLine(text, attribute);
    }
    AppendLine(text, std::to_string(meshes.size()) + " ; meshes");
    for (const MeshData& mesh : meshes) {
        AppendLine(text, std::to_string(mesh.material) + " ; " + materials[static_cast<std::size_t>(mesh.material)]);
        AppendLine(text, std::to_string(mesh.positions.size()));
        for (const Vector3& p : mesh.positions)
            AppendLine(text, Vector(p, 3));
        // Normals need no count of their own, since AddVertex stores one with each position.
        for (const Vector3& n : mesh.normals)
            AppendLine(text, Vector(n, 3));
        AppendLine(text, mesh.textured ? "1" : "0");
        if (mesh.textured) {
            AppendLine(text, std::to_string(mesh.uvs.size()));
            for (const Vector2& uv : mesh.uvs)
                AppendLine(text, FormatNumber(uv.x, 3) + " " + FormatNumber(uv.y, 3));
        }
        AppendLine(text, std::to_string(mesh.indices.size() / 3));
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            AppendLine(text, std::to_string(mesh.indices[i]) + " " + std::to_string(mesh.indices[i + 1]) + " " +
                                 std::to_string(mesh.indices[i + 2]));
        }
    }
    AppendLine(text, "0 ; sub nodes");
    AppendLine(text, std::to_string(lights.size()) + " ; lights");
    for (const Vector3& direction : lights) {
        AppendLine(text, "0");
        AppendLine(text, Vector(direction, 4));
    }
    if (shapePhysics) {
        AppendLine(text, "1 ; physics: values and a shape");
        AppendLine(text, FormatNumber(physicsValues[0]));
        AppendLine(text, FormatNumber(physicsValues[1]));
        AppendLine(text, std::to_string(physicsShape));
        if (physicsShape == kHullShape) {
            AppendLine(text, "1 ; hulls");
            AppendLine(text, std::to_string(hullPoints.size()) + " ; points");
            for (const Vector3& point : hullPoints)
                AppendLine(text, Vector(point, 4));
            AppendLine(text, "0 ; faces (the hull is made from the points)");
        }
    } else {
        AppendLine(text, "0 ; physics: the collidable meshes");
    }
    return text;
}

// Returns the result of the write without logging; the writer is unchanged and can be saved again.
bool VrtWriter::Save(const std::string& path) const
{
    const std::string text = Text();
    return WriteFileReplacing(path.c_str(), text.data(), text.size());
}
