// Screen-space vertices with their view depth as w: after the division the
// position is the pixel's, the window depth is zs * (1 - near / z), and the
// varyings are interpolated by 1/z as the CPU's perspective weights are.
// Screen row 0 lands in framebuffer row 0, so no flip is needed.
in vec3 a_pos;
in vec2 a_uv;
in vec3 a_eye;
in vec3 a_l0;
in vec3 a_l1;
in vec3 a_l2;
uniform vec2 u_size;
uniform float u_near;
uniform float u_zs;
out vec2 v_uv;
out vec3 v_eye;
out vec3 v_l0;
out vec3 v_l1;
out vec3 v_l2;

void main() {
  float z = a_pos.z;
  vec2 ndc = a_pos.xy / u_size * 2.0 - 1.0;
  gl_Position = vec4(ndc.x * z, ndc.y * z, 2.0 * u_zs * (z - u_near) - z, z);
  v_uv = a_uv;
  v_eye = a_eye;
  v_l0 = a_l0;
  v_l1 = a_l1;
  v_l2 = a_l2;
}
