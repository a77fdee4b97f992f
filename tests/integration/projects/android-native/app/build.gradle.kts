plugins {
    id("com.android.application")
}

android {
    namespace = "org.example.sample"
    compileSdk = 35
    flavorDimensions += "tier"
    productFlavors {
        create("free") { dimension = "tier" }
        create("paid") { dimension = "tier" }
    }
}
