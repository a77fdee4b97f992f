plugins {
    id("com.android.application")
    id("dev.flutter.flutter-gradle-plugin")
}
