// Reads an IFC file with web-ifc, independently of the program that wrote it, and prints what
// the tests compare as JSON: the schema, every message of the reader, every instance whose
// attribute count differs from web-ifc's IFC4 schema or that cannot be read, the products, the
// unit and its type, the ports with their placements composed to the world, the property sets
// and quantities, the units, and the bounding box of each product's triangulated body.
// usage: node read_ifc.js <web-ifc folder> <file.ifc> [--mesh triangles.json]
'use strict';
const fs = require('fs');
const path = require('path');

const [webIfcFolder, file, ...rest] = process.argv.slice(2);
const meshOut = rest[0] === '--mesh' ? rest[1] : null;
const WebIFC = require(path.join(webIfcFolder, 'node_modules', 'web-ifc', 'web-ifc-api-node.js'));

const messages = [];
for (const level of ['log', 'warn', 'error', 'info', 'debug']) {
  console[level] = (...args) => messages.push(level + ': ' + args.map(String).join(' '));
}

function vec(v) { return v.map((c) => (typeof c === 'object' ? c.value : c)); }
function sub(a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; }
function cross(a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; }
function norm(a) { const l = Math.hypot(...a); return a.map((c) => c / l); }

async function main() {
  const api = new WebIFC.IfcAPI();
  await api.Init();
  api.SetLogLevel(WebIFC.LogLevel.LOG_LEVEL_WARN);
  const data = fs.readFileSync(file);
  const model = api.OpenModel(new Uint8Array(data));
  const out = { opened: model >= 0, schema: api.GetModelSchema(model), badLines: [], counts: {} };

  // Every instance: a type of the IFC4 schema with its number of attributes, readable.
  const schemaClasses = {};
  for (const [name, cls] of Object.entries(WebIFC.IFC4)) {
    if (typeof cls === 'function') schemaClasses[name.toUpperCase()] = cls;
  }
  const ids = api.GetAllLines(model);
  for (let i = 0; i < ids.size(); ++i) {
    const id = ids.get(i);
    let typeName = '?';
    try {
      const raw = api.GetRawLineData(model, id);
      typeName = api.GetNameFromTypeCode(raw.type);
      out.counts[typeName] = (out.counts[typeName] || 0) + 1;
      const cls = schemaClasses[typeName.toUpperCase()];
      if (!cls) out.badLines.push(`#${id} ${typeName}: not in IFC4`);
      else if (cls.length !== raw.arguments.length)
        out.badLines.push(`#${id} ${typeName}: ${raw.arguments.length} attributes, the schema has ${cls.length}`);
      api.GetLine(model, id, true);
    } catch (e) {
      out.badLines.push(`#${id} ${typeName}: ${e.message || e}`);
    }
  }

  const line = (id) => api.GetLine(model, id, false);
  const ref = (h) => (h && typeof h === 'object' && 'value' in h ? line(h.value) : null);
  const byType = (type) => { const v = api.GetLineIDsWithType(model, type); const r = []; for (let i = 0; i < v.size(); ++i) r.push(v.get(i)); return r; };

  // Placements composed to the world: [origin, x axis, y axis, z axis].
  function axis2(p) {
    const o = vec(ref(p.Location).Coordinates);
    const z = p.Axis ? norm(vec(ref(p.Axis).DirectionRatios)) : [0, 0, 1];
    let x = p.RefDirection ? vec(ref(p.RefDirection).DirectionRatios) : [1, 0, 0];
    const y = norm(cross(z, x));
    x = cross(y, z);
    return { o, x, y, z };
  }
  function world(placementHandle) {
    const lp = ref(placementHandle);
    if (!lp) return { o: [0, 0, 0], x: [1, 0, 0], y: [0, 1, 0], z: [0, 0, 1] };
    const local = axis2(ref(lp.RelativePlacement));
    const parent = world(lp.PlacementRelTo);
    const apply = (v, w) => [0, 1, 2].map((k) => parent.x[k] * v[0] + parent.y[k] * v[1] + parent.z[k] * v[2] + (w ? parent.o[k] : 0));
    return { o: apply(local.o, true), x: apply(local.x), y: apply(local.y), z: apply(local.z) };
  }

  function value(v) {
    if (v === null || v === undefined) return null;
    if (Array.isArray(v)) return v.map(value);
    if (typeof v === 'object' && 'value' in v) return v.value;
    return v;
  }
  function propertySet(def) {
    const props = {};
    for (const h of def.HasProperties || def.Quantities || []) {
      const p = ref(h);
      const name = value(p.Name);
      if (p.NominalValue !== undefined) props[name] = { value: value(p.NominalValue), type: p.NominalValue && p.NominalValue.name, unit: p.Unit ? ref(p.Unit).UserDefinedType && value(ref(p.Unit).UserDefinedType) : null };
      else if (p.EnumerationValues !== undefined) props[name] = { value: value(p.EnumerationValues), type: 'enumeration' };
      else {
        const key = Object.keys(p).find((k) => k.endsWith('Value') && k !== 'Formula');
        props[name] = { value: value(p[key]), type: p.constructor.name };
      }
    }
    return props;
  }
  // The property sets and quantities attached to each object, by the object's id.
  const attached = {};
  for (const relId of byType(WebIFC.IFCRELDEFINESBYPROPERTIES)) {
    const rel = line(relId);
    const def = ref(rel.RelatingPropertyDefinition);
    for (const h of rel.RelatedObjects) {
      (attached[h.value] = attached[h.value] || {})[value(def.Name)] = propertySet(def);
    }
  }

  const units = {};
  for (const id of byType(WebIFC.IFCSIUNIT)) {
    const u = line(id);
    units[value(u.UnitType)] = units[value(u.UnitType)] || [];
    units[value(u.UnitType)].push(((value(u.Prefix) || '') + ' ' + value(u.Name)).trim());
  }
  const assignment = byType(WebIFC.IFCUNITASSIGNMENT).map((id) => line(id).Units.map((h) => {
    const u = ref(h);
    return value(u.UnitType) + ':' + ((u.Prefix ? value(u.Prefix) + ' ' : '') + (u.Name ? value(u.Name) : ''));
  }));
  out.units = assignment[0] || [];

  const projects = byType(WebIFC.IFCPROJECT).map((id) => value(line(id).Name));
  out.projects = projects;
  out.sites = byType(WebIFC.IFCSITE).length;

  out.units_equipment = byType(WebIFC.IFCUNITARYEQUIPMENT).map((id) => {
    const u = line(id);
    const result = { id, name: value(u.Name), description: value(u.Description), predefinedType: value(u.PredefinedType),
      globalId: value(u.GlobalId), psets: attached[id] || {}, placement: world(u.ObjectPlacement), representations: [] };
    const shape = ref(u.Representation);
    for (const h of shape ? shape.Representations : []) {
      const r = ref(h);
      result.representations.push({ identifier: value(r.RepresentationIdentifier), type: value(r.RepresentationType),
        context: value(ref(r.ContextOfItems).ContextIdentifier), items: r.Items.length });
    }
    return result;
  });
  out.types = byType(WebIFC.IFCUNITARYEQUIPMENTTYPE).map((id) => {
    const t = line(id);
    const psets = {};
    for (const h of t.HasPropertySets || []) { const s = ref(h); psets[value(s.Name)] = propertySet(s); }
    return { id, name: value(t.Name), predefinedType: value(t.PredefinedType), psets };
  });
  out.typeOf = byType(WebIFC.IFCRELDEFINESBYTYPE).map((id) => {
    const r = line(id);
    return { objects: r.RelatedObjects.map((h) => h.value), type: r.RelatingType.value };
  });
  out.declared = byType(WebIFC.IFCRELDECLARES).flatMap((id) => line(id).RelatedDefinitions.map((h) => h.value));
  out.nests = byType(WebIFC.IFCRELNESTS).map((id) => {
    const r = line(id);
    return { host: r.RelatingObject.value, parts: r.RelatedObjects.map((h) => h.value) };
  });
  out.ports = byType(WebIFC.IFCDISTRIBUTIONPORT).map((id) => {
    const p = line(id);
    const w = world(p.ObjectPlacement);
    return { id, name: value(p.Name), description: value(p.Description), flowDirection: value(p.FlowDirection),
      systemType: value(p.SystemType), predefinedType: value(p.PredefinedType), location: w.o, direction: w.z,
      psets: attached[id] || {} };
  });

  // Which representation each item belongs to (through a styled item too).
  const repOfItem = {};
  for (const id of byType(WebIFC.IFCSHAPEREPRESENTATION)) {
    const r = line(id);
    for (const h of r.Items) repOfItem[h.value] = value(r.RepresentationIdentifier);
  }
  // The surface style each item is drawn with, by its name.
  const styleOfItem = {};
  for (const id of byType(WebIFC.IFCSTYLEDITEM)) {
    const s = line(id);
    if (s.Item) styleOfItem[s.Item.value] = value(ref(s.Styles[0]).Name);
  }
  // The triangulated geometry of each product (web-ifc's frame: y up, metres; back to the file's
  // axes, z up, in millimetres).
  const scale = 1000;
  const boxes = {};
  const items = [];
  const triangles = [];
  api.StreamAllMeshes(model, (mesh) => {
    const box = boxes[mesh.expressID] || { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity] };
    for (let g = 0; g < mesh.geometries.size(); ++g) {
      const placed = mesh.geometries.get(g);
      const geometry = api.GetGeometry(model, placed.geometryExpressID);
      const verts = api.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
      const index = api.GetIndexArray(geometry.GetIndexData(), geometry.GetIndexDataSize());
      const m = placed.flatTransformation;
      const points = [];
      const itemBox = { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity] };
      for (let i = 0; i < verts.length; i += 6) {
        const [x, y, z] = [verts[i], verts[i + 1], verts[i + 2]];
        const wx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const wy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const wz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const p = [wx * scale, -wz * scale, wy * scale];
        points.push(p);
        for (let k = 0; k < 3; ++k) {
          box.min[k] = Math.min(box.min[k], p[k]); box.max[k] = Math.max(box.max[k], p[k]);
          itemBox.min[k] = Math.min(itemBox.min[k], p[k]); itemBox.max[k] = Math.max(itemBox.max[k], p[k]);
        }
      }
      if (meshOut) {
        const c = placed.color;
        for (let i = 0; i < index.length; i += 3)
          triangles.push({ p: [points[index[i]], points[index[i + 1]], points[index[i + 2]]], c: [c.x, c.y, c.z, c.w] });
      }
      items.push({ product: mesh.expressID, item: placed.geometryExpressID,
        representation: repOfItem[placed.geometryExpressID] || null, style: styleOfItem[placed.geometryExpressID] || null, color: [placed.color.x, placed.color.y, placed.color.z, placed.color.w], ...itemBox });
      geometry.delete();
    }
    boxes[mesh.expressID] = box;
  });
  out.meshBoxes = boxes;
  out.items = items;
  if (meshOut) fs.writeFileSync(meshOut, JSON.stringify(triangles));
  out.messages = messages;
  api.CloseModel(model);
  process.stdout.write(JSON.stringify(out, null, 1) + '\n');
}

main().catch((e) => { process.stderr.write(String(e && e.stack || e) + '\n'); process.exit(1); });
