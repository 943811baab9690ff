/*
 * Drives a car from axis, key and pad input once per physics step. The step runs in a fixed order:
 * input is read into the fields, the motor, brake and steering code copies it to the wheel
 * colliders, and the visual wheels then take the colliders' poses. The four colliders and four
 * wheel transforms must be set before the first step, as they are used directly; only the pad may
 * be empty.
 */
#include "samples/Controls/CarController.hpp"

#include "engine/input/Input.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(CarController, eng::Behaviour, "CarController") {
  b.field("horizontalInput", &CarController::horizontalInput);
  b.field("verticalInput", &CarController::verticalInput);
  b.field("currentSteerAngle", &CarController::currentSteerAngle, eng::kHidden);
  b.field("currentbreakForce", &CarController::currentbreakForce, eng::kHidden);
  b.field("isBreaking", &CarController::isBreaking, eng::kHidden);
  b.field("motorForce", &CarController::motorForce);
  b.field("breakForce", &CarController::breakForce);
  b.field("maxSteerAngle", &CarController::maxSteerAngle);
  b.field("frontLeftWheelCollider", &CarController::frontLeftWheelCollider);
  b.field("frontRightWheelCollider", &CarController::frontRightWheelCollider);
  b.field("rearLeftWheelCollider", &CarController::rearLeftWheelCollider);
  b.field("rearRightWheelCollider", &CarController::rearRightWheelCollider);
  b.field("frontLeftWheelTransform", &CarController::frontLeftWheelTransform);
  b.field("frontRightWheeTransform", &CarController::frontRightWheeTransform);
  b.field("rearLeftWheelTransform", &CarController::rearLeftWheelTransform);
  b.field("rearRightWheelTransform", &CarController::rearRightWheelTransform);
  b.field("pad", &CarController::pad);
}

void CarController::OnPhysicsStep() {
  GetInput();
  HandleMotor();
  HandleSteering();
  UpdateWheels();
}

void CarController::GetInput() {
  horizontalInput = eng::Input::GetAxis(HORIZONTAL);
  verticalInput = eng::Input::GetAxis(VERTICAL);
  isBreaking = eng::Input::GetKey("space");
  // The pad is combined with the values just read, so it has to come after them. Either brake
  // source is enough to brake.
  if (DrivePad* p = pad.get()) {
    horizontalInput = DrivePad::Mix(horizontalInput, p->steer());
    verticalInput = DrivePad::Mix(verticalInput, p->throttle());
    isBreaking = isBreaking || p->brake();
  }
}

void CarController::HandleMotor() {
  frontLeftWheelCollider->motorTorque = verticalInput * motorForce;
  frontRightWheelCollider->motorTorque = verticalInput * motorForce;
  // Set back to 0 when braking ends and written to the wheels on each step, since the colliders
  // would otherwise keep the last force.
  currentbreakForce = isBreaking ? breakForce : 0.0f;
  ApplyBreaking();
}

void CarController::ApplyBreaking() {
  frontRightWheelCollider->brakeTorque = currentbreakForce;
  frontLeftWheelCollider->brakeTorque = currentbreakForce;
  rearLeftWheelCollider->brakeTorque = currentbreakForce;
  rearRightWheelCollider->brakeTorque = currentbreakForce;
}

void CarController::HandleSteering() {
  // Input -0.5 with a maxSteerAngle of 30 gives -15; both front wheels get the same angle.
  currentSteerAngle = maxSteerAngle * horizontalInput;
  frontLeftWheelCollider->steerAngle = currentSteerAngle;
  frontRightWheelCollider->steerAngle = currentSteerAngle;
}

void CarController::UpdateWheels() {
  UpdateSingleWheel(*frontLeftWheelCollider, *frontLeftWheelTransform);
  UpdateSingleWheel(*frontRightWheelCollider, *frontRightWheeTransform);
  UpdateSingleWheel(*rearRightWheelCollider, *rearRightWheelTransform);
  UpdateSingleWheel(*rearLeftWheelCollider, *rearLeftWheelTransform);
}

// Copies a world pose through the world setters, so the visual wheel may sit under any parent,
// such as the moving car body.
void CarController::UpdateSingleWheel(eng::WheelCollider& wheelCollider, eng::Transform& wheelTransform) {
  eng::Vector3 pos;
  eng::Quaternion rot;
  wheelCollider.GetWorldPose(pos, rot);
  wheelTransform.setRotation(rot);
  wheelTransform.setPosition(pos);
}

void CarController::OnDrawGuides() {
  const eng::Color front{0.2f, 0.9f, 0.3f, 1}, rear{0.9f, 0.8f, 0.2f, 1};
  // The front pair must stay first: the loop picks the front color for indices 0 and 1.
  const eng::Ref<eng::WheelCollider>* wheels[4] = {&frontLeftWheelCollider, &frontRightWheelCollider,
                                                   &rearLeftWheelCollider, &rearRightWheelCollider};
  for (int i = 0; i < 4; ++i) {
    // A car being set up may lack a wheel yet: draw the ones it has.
    eng::WheelCollider* w = wheels[i]->get();
    if (!w) continue;
    eng::Vector3 p;
    eng::Quaternion q;
    w->GetWorldPose(p, q);
    const eng::Color c = i < 2 ? front : rear;
    eng::DebugDraw::WireSphere(p, w->radius, c);
    // Runs from the wheel's centre down the collider's own up axis, so the line tilts with the
    // car.
    eng::DebugDraw::Line(p, p - w->transform().up() * w->suspensionDistance, c);
  }
}
