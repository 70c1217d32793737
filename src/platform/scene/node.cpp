// Scene tree node: ownership, the local frame and its world derivation.
#include "platform/scene/node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace platform {

namespace {

constexpr float kTiny = 1e-6f;

// unitAxis must have unit length for the formula to preserve lengths.
glm::vec3 Rotate(const glm::vec3& v, const glm::vec3& unitAxis, float radians) {
  // Rodrigues' formula.
  const float c = std::cos(radians), s = std::sin(radians);
  return v * c + glm::cross(unitAxis, v) * s + unitAxis * glm::dot(unitAxis, v) * (1.0f - c);
}

// Any unit vector orthogonal to v (v unit).
glm::vec3 AnyOrthogonal(const glm::vec3& v) {
  // Crosses with X unless v lies close to X, so the product never nears zero: v = (1,0,0) takes Y
  // and gives (0,0,1).
  const glm::vec3 other = std::fabs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}

}  // namespace

std::uint64_t NewRevision() {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the previous value, so the first revision is 1 and 0 is never handed out.
  // Relaxed order is enough because only the distinctness of the values matters.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Shared by all nodes: a node's cached absolute matrix is reused only while this counter still
// equals the value stored with the cache.
std::uint64_t Node::frames_changed_ = 1;

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

Node& Node::Adopt(std::unique_ptr<Node> child) {
  // The parent is set before FrameChanged, so the child's frame derives from its new parent.
  child->parent_ = this;
  FrameChanged();
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<Node> Node::Release(Node& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  // When the node is not a child here, nothing changes and null is returned.
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  FrameChanged();
  return owned;
}

bool Node::MoveTo(Node& newParent) {
  // A root has no parent to release it from.
  if (!parent_) return false;
  // Refuses to move a node under itself or under any of its descendants, which would cut it off
  // from the tree.
  for (const Node* p = &newParent; p; p = p->parent_)
    if (p == this) return false;
  // Moving a node to its current parent appends it after its siblings.
  newParent.Adopt(parent_->Release(*this));
  return true;
}

std::size_t Node::Index() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return i;
  return 0;
}

void Node::SetIndex(std::size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  const std::size_t from = Index();
  // Out-of-range indices clamp to the last place; sib holds this node, so it is never empty here.
  index = std::min(index, sib.size() - 1);
  // Rotating moves the node into place and shifts the nodes in between by one: A B C D with A
  // moved to index 2 becomes B C A D.
  if (from < index)
    std::rotate(sib.begin() + from, sib.begin() + from + 1, sib.begin() + index + 1);
  else if (from > index)
    std::rotate(sib.begin() + index, sib.begin() + from, sib.begin() + from + 1);
}

Node* Node::Find(const std::string& name) const {
  for (const auto& c : children_) {
    // Searches depth-first in child order, so a child's subtree is searched before its later
    // siblings; this node's own name is not checked.
    if (c->name_ == name) return c.get();
    if (Node* n = c->Find(name)) return n;
  }
  return nullptr;
}

void Node::DeleteChildren() { children_.clear(); }

// Computed as up × direction: the default up (0,1,0) and direction (0,0,1) give a right of
// (1,0,0).
glm::vec3 Node::Right() const { return glm::cross(up_, direction_); }

void Node::RotateFrame(const glm::vec3& axis, float radians) {
  direction_ = glm::normalize(Rotate(direction_, axis, radians));
  up_ = Rotate(up_, axis, radians);
  // Keep the frame exactly orthonormal against drift.
  up_ = glm::normalize(up_ - direction_ * glm::dot(up_, direction_));
  // The request follows the rotated frame, so the component setters edit the actual direction.
  requested_direction_ = direction_;
  FrameChanged();
}

void Node::TurnFrameOnto(const glm::vec3& newDirection) {
  // For unit vectors, |axis| is the sine and the dot the cosine of the angle between them, and
  // atan2 gives that angle in 0..π. From (0,0,1) onto (1,0,0) the axis is (0,1,0) and the angle
  // π/2.
  const glm::vec3 axis = glm::cross(direction_, newDirection);
  const float s = glm::length(axis);
  const float c = glm::dot(direction_, newDirection);
  if (s > kTiny) {
    RotateFrame(axis / s, std::atan2(s, c));
  } else if (c < 0.0f) {
    RotateFrame(up_, glm::pi<float>());  // reversed: half a turn about up
  }
  direction_ = newDirection;  // exact, as requested
  up_ = glm::normalize(up_ - direction_ * glm::dot(up_, direction_));
  FrameChanged();
}

void Node::RequestDirection(const glm::vec3& d) {
  const float len = glm::length(d);
  // The request is divided by its length, so TurnFrameOnto gets a unit vector; a near-zero request
  // skips the turn.
  if (len > kTiny) TurnFrameOnto(d / len);
  // Kept as given, so that the next component edits the raw request; a zero
  // request leaves the frame alone until a later component makes it usable.
  requested_direction_ = d;
}

void Node::SetDirection(const glm::vec3& d) { RequestDirection(d); }
// Each setter changes one component of the raw request: after a request of (0,0,0),
// SetDirectionX(1) yields (1,0,0), which does turn the frame.
void Node::SetDirectionX(float x) { RequestDirection({x, requested_direction_.y, requested_direction_.z}); }
void Node::SetDirectionY(float y) { RequestDirection({requested_direction_.x, y, requested_direction_.z}); }
void Node::SetDirectionZ(float z) { RequestDirection({requested_direction_.x, requested_direction_.y, z}); }

void Node::SetUp(const glm::vec3& u) {
  const float len = glm::length(u);
  // A zero up is ignored.
  if (len <= kTiny) return;
  const glm::vec3 n = u / len;
  const glm::vec3 ortho = n - direction_ * glm::dot(n, direction_);
  const float olen = glm::length(ortho);
  // The part of the new up that lies across the direction decides the case: when it is long
  // enough, only up changes and the direction stays.
  if (olen > 1e-4f) {
    up_ = ortho / olen;
    FrameChanged();
    return;
  }
  // Parallel to the direction: turn the whole frame from the old up.
  const glm::vec3 axis = glm::cross(up_, n);
  const float s = glm::length(axis);
  // Example: with direction (0,0,1) and up (0,1,0), a new up of (0,0,1) rotates the frame a
  // quarter turn about (1,0,0), which makes the direction (0,-1,0).
  if (s > kTiny)
    RotateFrame(axis / s, std::atan2(s, glm::dot(up_, n)));
  else
    RotateFrame(direction_, glm::pi<float>());
  // Up is set exactly as asked, and the direction is then re-orthogonalised against it.
  up_ = n;
  direction_ = glm::normalize(direction_ - up_ * glm::dot(direction_, up_));
  requested_direction_ = direction_;
  FrameChanged();
}

void Node::Turn(float degrees) {
  RotateFrame(up_, -glm::radians(degrees));  // clockwise seen from above
  // The angle sums are kept apart from the frame, which is rotated one step at a time.
  turn_angle_ += degrees;
}

void Node::Roll(float degrees) {
  RotateFrame(direction_, glm::radians(degrees));
  roll_angle_ += degrees;
}

void Node::Pitch(float degrees) {
  // Right is renormalised before it is used as a rotation axis.
  RotateFrame(glm::normalize(Right()), glm::radians(degrees));
  pitch_angle_ += degrees;
}

void Node::ResetRotations() {
  // Position and scale are left as they are.
  direction_ = requested_direction_ = {0, 0, 1};
  up_ = {0, 1, 0};
  turn_angle_ = roll_angle_ = pitch_angle_ = 0.0f;
  FrameChanged();
}

void Node::Move(float distance) {
  // Moves in the parent's space along the node's own direction, with no scale applied.
  position_ += direction_ * distance;
  FrameChanged();
}

void Node::PointTo(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  // position_ lives in the parent's frame, so the target is brought into that frame first.
  const glm::mat4 inv = glm::inverse(ParentMatrix());
  const glm::vec3 localTarget = glm::vec3(inv * glm::vec4(worldTarget, 1.0f));
  glm::vec3 d = localTarget - position_;
  // A target at the node's own position gives no direction, so the frame is left unchanged.
  if (glm::length(d) <= kTiny) return;
  d = glm::normalize(d);
  // With w = 0 only the direction of worldUp is carried, not the translation. Its part along d is
  // then removed, and if nothing remains, any perpendicular vector is used.
  glm::vec3 u = glm::vec3(inv * glm::vec4(worldUp, 0.0f));
  u = u - d * glm::dot(u, d);
  if (glm::length(u) <= 1e-4f) u = AnyOrthogonal(d);
  direction_ = requested_direction_ = d;
  up_ = glm::normalize(u);
  FrameChanged();
}

glm::mat4 Node::LocalMatrix() const {
  const glm::vec3 x = Right();
  glm::mat4 m(1.0f);
  // The columns are right, up and direction, each scaled on its axis, then the position; the
  // default frame gives the identity.
  m[0] = glm::vec4(x * scale_.x, 0.0f);
  m[1] = glm::vec4(up_ * scale_.y, 0.0f);
  m[2] = glm::vec4(direction_ * scale_.z, 0.0f);
  m[3] = glm::vec4(position_, 1.0f);
  return m;
}

void Node::SetLocalMatrix(const glm::mat4& m) {
  const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
  // Position is applied and FrameChanged runs before the degenerate check, so a matrix with
  // collapsed axes still moves the node.
  position_ = glm::vec3(m[3]);
  FrameChanged();
  const float sy = glm::length(y), sz = glm::length(z);
  if (sy <= kTiny || sz <= kTiny) return;  // degenerate: keep the orientation
  direction_ = requested_direction_ = z / sz;
  up_ = glm::normalize(y / sy - direction_ * glm::dot(y / sy, direction_));
  const float sx = glm::length(x);
  // An x column pointing against up × direction is recorded as a negative x scale: columns
  // (-2,0,0), (0,3,0) and (0,0,4) give a scale of (-2,3,4).
  scale_ = {glm::dot(x, Right()) < 0.0f ? -sx : sx, sy, sz};
}

glm::mat4 Node::ParentMatrix() const { return parent_ ? parent_->AbsoluteMatrix() : glm::mat4(1.0f); }

glm::mat4 Node::AbsoluteMatrix() const {
  if (absolute_at_ == frames_changed_) return absolute_;
  glm::mat4 m = LocalMatrix();
  // Composed from the node up to the root, with each parent's local matrix multiplied on the left.
  for (const Node* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  absolute_ = m;
  absolute_at_ = frames_changed_;
  return m;
}

// The position is the translation of the local matrix, so only the parent's matrix is needed.
glm::vec3 Node::AbsolutePosition() const { return glm::vec3(ParentMatrix() * glm::vec4(position_, 1.0f)); }

void Node::SetAbsolutePosition(const glm::vec3& p) {
  position_ = glm::vec3(glm::inverse(ParentMatrix()) * glm::vec4(p, 1.0f));
  FrameChanged();
}

glm::vec3 Node::AbsoluteDirection() const {
  // Normalised because the parent's scale can stretch the vector.
  return glm::normalize(glm::vec3(ParentMatrix() * glm::vec4(direction_, 0.0f)));
}

glm::vec3 Node::AbsoluteUp() const { return glm::normalize(glm::vec3(ParentMatrix() * glm::vec4(up_, 0.0f))); }

glm::vec3 Node::AbsoluteRight() const {
  return glm::normalize(glm::vec3(ParentMatrix() * glm::vec4(Right(), 0.0f)));
}

glm::vec3 Node::LocalToAbsolute(const glm::vec3& localPoint) const {
  return glm::vec3(AbsoluteMatrix() * glm::vec4(localPoint, 1.0f));
}

glm::vec3 Node::AbsoluteToLocal(const glm::vec3& worldPoint) const {
  // The inverse includes the node's own scale, so the local points are in its scaled frame.
  return glm::vec3(glm::inverse(AbsoluteMatrix()) * glm::vec4(worldPoint, 1.0f));
}

void Node::ProgressTree(double dt) {
  Progress(dt);
  const std::size_t n = children_.size();
  // The node progresses before its children. Children added during the pass wait for the next pass
  // because n is taken first, and the size check stops the loop if children are removed meanwhile.
  for (std::size_t i = 0; i < n && i < children_.size(); ++i) children_[i]->ProgressTree(dt);
}

}  // namespace platform
