// The CPU rasteriser's shading: Lambert diffuse and a highlight from the
// mirrored eye vector in tangent space, up to three point lights with
// attenuation and range, ambient, a glow map and opacity over the
// premultiplied result. DORI_LIGHTS (0 to 3) says how many light vectors
// come in, DORI_HIGHLIGHTS (0 or 1) whether the eye vector does: a frame
// whose materials have no highlight and whose lights are fewer than three
// hands on only what is used from each corner.
in vec2 v_uv;
#if DORI_HIGHLIGHTS
in vec3 v_eye;
#endif
#if DORI_LIGHTS > 0
in vec3 v_l0;
#endif
#if DORI_LIGHTS > 1
in vec3 v_l1;
#endif
#if DORI_LIGHTS > 2
in vec3 v_l2;
#endif
uniform vec4 u_diffuse;
uniform int u_has_map;
uniform int u_has_spec;
uniform int u_has_illum;
uniform sampler2D u_map;
uniform sampler2D u_illum;
uniform vec3 u_spec;
uniform float u_power;
uniform float u_opacity;
uniform vec3 u_ambient;
uniform int u_lights;
uniform vec3 u_lcolor[3];
uniform vec3 u_lattn[3];
uniform float u_lrange[3];
out vec4 frag;

vec3 diffuse_sum = vec3(0.0);
vec3 specular_sum = vec3(0.0);

// Light i's part, from the vector towards it; the mirrored eye vector is
// looked at only with a highlight.
void add_light(int i, vec3 lv, vec3 mirrored) {
  if (i >= u_lights) return;
  float dist = length(lv);
  if (dist > u_lrange[i]) return;
  vec3 l = lv / dist;
  float att = u_lattn[i].x + u_lattn[i].y * dist + u_lattn[i].z * dist * dist;
  float nl = clamp(l.z, 0.0, 1.0);
  vec3 c = u_lcolor[i] / att;
  diffuse_sum += nl * c;
#if DORI_HIGHLIGHTS
  float rl = u_has_spec != 0 ? pow(clamp(-dot(mirrored, l), 0.0, 1.0), u_power) : 0.0;
  specular_sum += rl * c;
#endif
}

void main() {
  // Both maps are sampled before any branch: their mip level comes from the
  // neighbouring fragments' coordinates.
  vec4 texel = texture(u_map, v_uv);
  vec4 glow = texture(u_illum, v_uv);
  vec4 diffuse = u_diffuse;
  if (u_has_map != 0) diffuse *= texel;
  if (diffuse.a == 0.0) discard;
#if DORI_HIGHLIGHTS
  vec3 e = normalize(v_eye);
  vec3 mirrored = vec3(e.x, e.y, -e.z);
#else
  vec3 mirrored = vec3(0.0);
#endif
#if DORI_LIGHTS > 0
  add_light(0, v_l0, mirrored);
#endif
#if DORI_LIGHTS > 1
  add_light(1, v_l1, mirrored);
#endif
#if DORI_LIGHTS > 2
  add_light(2, v_l2, mirrored);
#endif
  vec3 rgb = (u_ambient + diffuse_sum) * diffuse.rgb + specular_sum * u_spec;
  if (u_has_illum != 0) rgb += glow.rgb;
  frag = vec4(clamp(rgb, 0.0, 1.0) * u_opacity, diffuse.a * u_opacity);
}
