// A mesh as it was uploaded, posed here: its points and tangent frames in
// the mesh's space, the item's world matrix and its matrix into the
// camera's space as uniforms. The eye and light vectors come out in the
// corner's tangent frame turned into the world (not made of unit length),
// as the CPU's preparation makes them; the position is the one the
// screen-space stage gives a corner projected on the processor:
// x * 2 focal / width, y * 2 focal / height, the window depth
// zs * (1 - near / z), w the view depth. Only the light vectors and the eye
// vector the fragment stage takes are worked out (DORI_LIGHTS,
// DORI_HIGHLIGHTS).
in vec3 a_point;
in vec2 a_uv;
in vec3 a_tangent;
in vec3 a_bitangent;
in vec3 a_normal;
uniform vec4 u_world[3];  // rows of the world matrix
uniform vec4 u_view[3];   // rows of the camera's inverse times the world matrix
uniform vec2 u_focus;     // 2 focal / width, 2 focal / height
uniform float u_near;
uniform float u_zs;
uniform vec3 u_eye;
uniform vec3 u_lpos[3];
out vec2 v_uv;
#if DORI_HIGHLIGHTS
out vec3 v_eye;
#endif
#if DORI_LIGHTS > 0
out vec3 v_l0;
#endif
#if DORI_LIGHTS > 1
out vec3 v_l1;
#endif
#if DORI_LIGHTS > 2
out vec3 v_l2;
#endif

void main() {
  vec4 p = vec4(a_point, 1.0);
  vec3 q = vec3(dot(u_world[0], p), dot(u_world[1], p), dot(u_world[2], p));
  vec3 view = vec3(dot(u_view[0], p), dot(u_view[1], p), dot(u_view[2], p));
  mat3 turn = mat3(u_world[0].xyz, u_world[1].xyz, u_world[2].xyz);  // columns are the rows: v * turn
  vec3 t = a_tangent * turn;
  vec3 b = a_bitangent * turn;
  vec3 n = a_normal * turn;
#if DORI_HIGHLIGHTS
  vec3 e = u_eye - q;
  v_eye = vec3(dot(e, t), dot(e, b), dot(e, n));
#endif
#if DORI_LIGHTS > 0
  vec3 l0 = u_lpos[0] - q;
  v_l0 = vec3(dot(l0, t), dot(l0, b), dot(l0, n));
#endif
#if DORI_LIGHTS > 1
  vec3 l1 = u_lpos[1] - q;
  v_l1 = vec3(dot(l1, t), dot(l1, b), dot(l1, n));
#endif
#if DORI_LIGHTS > 2
  vec3 l2 = u_lpos[2] - q;
  v_l2 = vec3(dot(l2, t), dot(l2, b), dot(l2, n));
#endif
  v_uv = a_uv;
  float z = view.z;
  gl_Position = vec4(view.x * u_focus.x, view.y * u_focus.y, 2.0 * u_zs * (z - u_near) - z, z);
}
